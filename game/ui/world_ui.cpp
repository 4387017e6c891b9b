/*
 * Fills a world's tile and opens that world on a press. Refresh draws everything from levelType
 * and runs on enabling and whenever SetLevelType changes the world. GOBUtton, bound by name as a
 * UI action, hands ButtonAnim to PressPop, and ButtonAnim passes levelType to the enclosing
 * ChooseWorldPanel.
 */
#include "game/ui/world_ui.h"

#include <string>

#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/run/leves_parameters.h"
#include "game/ui/choose_world_panel.h"
#include "game/ui/press_pop.h"

namespace game {
namespace {

// levelType is stored as text, so it is matched exactly against LevelTypeName of each listed
// value. A new world must be added to this list too, or its name fails to load.
const auto kReg = engine::ComponentType<WorldUI>("WorldUI")
                      .Custom("levelType",
                              [](WorldUI& w, const nlohmann::json& v, engine::LoadContext& ctx) {
                                if (!v.is_string()) ctx.Fail("expected a world name such as \"city\"");
                                const std::string name = v.get<std::string>();
                                for (LevelType t : {LevelType::countryside, LevelType::city,
                                                    LevelType::winter, LevelType::mountain, LevelType::desert,
                                                    LevelType::sea, LevelType::highway, LevelType::none})
                                  if (name == LevelTypeName(t)) {
                                    w.levelType = t;
                                    return;
                                  }
                                ctx.Fail("unknown world '" + name + "'");
                              })
                      .Field("progressText", &WorldUI::progressText)
                      .Field("allUnlocked", &WorldUI::allUnlocked)
                      .Field("noAllUnlocked", &WorldUI::noAllUnlocked)
                      .Field("trophy", &WorldUI::trophy)
                      .Field("picture", &WorldUI::picture)
                      .Field("nameText", &WorldUI::nameText);

const bool kActions = engine::UIActions::Method("WorldUI.GOBUtton", &WorldUI::GOBUtton);

void SetShown(engine::GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

}  // namespace

const char* WorldUI::LocationSprite(LevelType type) {
  switch (type) {
    case LevelType::countryside:
      return "location_country";
    case LevelType::winter:
      return "location_winter";
    case LevelType::mountain:
      return "location_mountain";
    case LevelType::desert:
      return "location_desert";
    case LevelType::sea:
      return "location_sea";
    case LevelType::highway:
      return "location_highway";
    // Takes in city as well as none, so a tile with no world set still has a picture.
    default:
      return "location_city";
  }
}

void WorldUI::SetLevelType(LevelType type) {
  levelType = type;
  Refresh();
}

void WorldUI::OnEnable() {
  // Rearms the press: ButtonAnim sets the flag and leaves it set, so the tile answers again only
  // after being enabled anew.
  isButtonAnim = false;
  Refresh();
}

void WorldUI::Refresh() {
  if (picture) picture->SetSprite(LocationSprite(levelType));
  if (nameText) nameText->SetText(ChooseWorldPanel::LocationText(levelType));
  const ChallengeModeManager* cm = ChallengeModeManager::Ins();
  // Picture and name need no manager and are already set by now; without one, the count and trophy
  // stay as they were.
  if (!cm) return;
  const int beaten = cm->GetUnlockedLevelsAmount(levelType);
  const int all = cm->GetLevelsAmount(levelType);
  if (progressText) progressText->SetText(std::to_string(beaten) + "/" + std::to_string(all));
  // At "9/10" noAllUnlocked shows; at "10/10" it gives way to allUnlocked and the trophy.
  const bool done = beaten >= all;
  SetShown(allUnlocked.get(), done);
  SetShown(trophy.get(), done);
  SetShown(noAllUnlocked.get(), !done);
}

void WorldUI::GOBUtton() { PressPop::Then(this, &WorldUI::ButtonAnim); }

void WorldUI::ButtonAnim() {
  // Further presses are dropped before the vibration and sound, so a double tap opens the world
  // once.
  if (isButtonAnim) return;
  isButtonAnim = true;
  Vibration::PlaySlightLongVibe();
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::click);
  // The panel is looked up among the parents, so the tile must sit under a ChooseWorldPanel for a
  // press to open anything.
  if (auto* panel = gameObject().GetComponentInParent<ChooseWorldPanel>()) panel->OpenWorld(levelType);
}

}  // namespace game

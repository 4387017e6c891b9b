/*
 * Runs a panel with two views, the list of worlds and the list of one world's levels, and fades
 * between them. World tiles are built once and laid out again at each showing, while level tiles
 * are destroyed and rebuilt whenever a world is opened. The static shared state carries the last
 * world, the scroll position and a request to reopen that world across reloads. Picking a level or
 * returning to normal mode swaps the current level number and restarts the game.
 */
#include "game/ui/choose_world_panel.h"

#include <algorithm>

#include "engine/content/resources.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/audio/audio_manager.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/ui/level_ui.h"
#include "game/ui/panel_manager.h"
#include "game/ui/tile_grid.h"
#include "game/ui/world_ui.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<ChooseWorldPanel>("ChooseWorldPanel")
                      .Field("key", &Panel::key)
                      .Field("popup", &Panel::popup)
                      .Field("worlds", &ChooseWorldPanel::worlds)
                      .Field("levels", &ChooseWorldPanel::levels)
                      .Field("worldScroll", &ChooseWorldPanel::worldScroll)
                      .Field("levelsScroll", &ChooseWorldPanel::levelsScroll)
                      .Field("levelPref", &ChooseWorldPanel::levelPref)
                      .Field("levelsParent", &ChooseWorldPanel::levelsParent)
                      .Field("locationText", &ChooseWorldPanel::locationText)
                      .Field("backToNormalModeGO", &ChooseWorldPanel::backToNormalModeGO)
                      .Field("worldPref", &ChooseWorldPanel::worldPref)
                      .Field("worldsParent", &ChooseWorldPanel::worldsParent);

const bool kActions =
    engine::UIActions::Method("ChooseWorldPanel.CloseLevelButton", &ChooseWorldPanel::CloseLevelButton) &&
    engine::UIActions::Method("ChooseWorldPanel.CloseButton", &ChooseWorldPanel::CloseButton) &&
    engine::UIActions::Method("ChooseWorldPanel.BackToNormalMode", &ChooseWorldPanel::BackToNormalMode);

const bool kReset = engine::StaticState::Register(ChooseWorldPanel::shared);

const TileGrid kWorldGrid{4, {420, 295}, 10};
const TileGrid kLevelGrid{4, {400, 295}, 10};

void Click() {
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::click);
}

// Fades a view out and switches it off once it is invisible.
void FadeOut(engine::CanvasGroup* view, float seconds) {
  engine::Tween::Kill(view);
  // The callback runs after this function has returned, when the view may already be destroyed, so
  // it holds a Ref and tests it instead of keeping the raw pointer.
  engine::Ref<engine::CanvasGroup> ref(view);
  engine::TweenFade(view, 0, seconds).OnComplete([ref] {
    if (ref) ref->gameObject().SetActive(false);
  });
}

void Restart(float delay) {
  if (GameManager* gm = GameManager::Ins()) {
    gm->RestartGame(delay);
  } else {
    engine::Log::Error("ChooseWorldPanel: no GameManager in the scene; cannot restart");
  }
}

}  // namespace

std::string ChooseWorldPanel::LocationText(LevelType type) {
  switch (type) {
    case LevelType::countryside:
      return "country side";
    case LevelType::city:
      return "city";
    case LevelType::winter:
      return "winter";
    case LevelType::mountain:
      return "mountains";
    case LevelType::desert:
      return "desert";
    case LevelType::sea:
      return "sea";
    default:
      return "level";
  }
}

// Keeps the first appearance of each type: records of city, sea, city, desert give city, sea,
// desert.
std::vector<LevelType> ChooseWorldPanel::CatalogueWorlds(const std::vector<LevesParameters>& records) {
  std::vector<LevelType> out;
  for (const LevesParameters& p : records)
    if (std::find(out.begin(), out.end(), p.type) == out.end()) out.push_back(p.type);
  return out;
}

void ChooseWorldPanel::Awake() { BuildWorldTiles(); }

void ChooseWorldPanel::BuildWorldTiles() {
  if (worldTilesBuilt_) return;
  const ChallengeModeManager* cm = ChallengeModeManager::Ins();
  if (!cm || !worldPref.valid() || !worldsParent) return;
  // Set only once the manager, template and parent are all present, so an Awake that comes too
  // early is made good by the call in Show.
  worldTilesBuilt_ = true;
  std::vector<engine::GameObject*> tiles;
  for (LevelType type : CatalogueWorlds(cm->LvlParams())) {
    // Scripts and tests name a world tile by its world.
    WorldUI* tile = NewTile<WorldUI>(worldPref, *worldsParent, LevelTypeName(type));
    if (!tile) return;
    tile->SetLevelType(type);
    tiles.push_back(&tile->gameObject());
  }
  kWorldGrid.LayOut(*worldsParent, tiles);
}

// Answered by the flag and not by the view's active state, because a level list that is fading out
// is still active.
bool ChooseWorldPanel::LevelsOpen() const { return levelsShown_; }

void ChooseWorldPanel::SaveWorldScroll() {
  // Stored flipped, since the scroll rect counts 1 as the top: a position of 0.75 is saved as
  // 0.25, and RestoreWorldScroll turns it back.
  if (worldScroll) shared.worldScrollPos = 1 - worldScroll->verticalNormalizedPosition();
}

void ChooseWorldPanel::RestoreWorldScroll() {
  if (worldScroll) worldScroll->SetVerticalNormalizedPosition(1 - shared.worldScrollPos);
}

void ChooseWorldPanel::ShowWorldsView(float fade) {
  if (!worlds) return;
  worlds->gameObject().SetActive(true);
  // A fade-out still running would end by switching the view off again, so it is killed before the
  // fade-in starts.
  engine::Tween::Kill(worlds.get());
  engine::TweenFade(worlds.get(), 1, fade);
}

void ChooseWorldPanel::Show() {
  BuildWorldTiles();
  // Laid out at every showing: the number of columns follows the screen's shape.
  if (worldsParent) {
    std::vector<engine::GameObject*> tiles;
    for (engine::Transform* t : worldsParent->transform().children()) tiles.push_back(&t->gameObject());
    kWorldGrid.LayOut(*worldsParent, tiles);
  }
  gameObject().SetActive(true);
  ShowWorldsView(kFade);
  // The panel opens on the worlds, so a level list left from the last showing is switched off at
  // once, without a fade.
  if (levels) {
    engine::Tween::Kill(levels.get());
    levels->SetAlpha(0);
    levels->gameObject().SetActive(false);
  }
  levelsShown_ = false;
  RestoreWorldScroll();
  if (backToNormalModeGO) backToNormalModeGO->SetActive(GameManager::OpenWorldChallenge());
  if (shared.openLastWorld && shared.lastLevelType != LevelType::none) {
    // With the world view inactive, OpenWorld skips its scroll save and the stored position
    // survives.
    if (worlds) worlds->gameObject().SetActive(false);
    // One request opens one world; the next showing starts at the world list again.
    shared.openLastWorld = false;
    OpenWorld(shared.lastLevelType);
  }
  Panel::Show();
}

void ChooseWorldPanel::Hide() {
  // Every panel is hidden at scene start; only a list that was on screen has a position to keep.
  if (isShowed) SaveWorldScroll();
  Panel::Hide();
}

void ChooseWorldPanel::HideInstant() { Panel::HideInstant(); }

void ChooseWorldPanel::OpenWorld(LevelType levelType) {
  if (worlds && worlds->gameObject().activeSelf()) SaveWorldScroll();
  if (levelsParent) {
    // The loop walks a copy, because destroying a tile immediately takes it out of its parent's
    // list of children.
    const std::vector<engine::Transform*> old = levelsParent->transform().children();
    for (engine::Transform* t : old) engine::DestroyImmediate(&t->gameObject());
  }
  const ChallengeModeManager* cm = ChallengeModeManager::Ins();
  const std::vector<LevesParameters> records =
      cm ? cm->GeWorldLevels(levelType) : std::vector<LevesParameters>{};
  shared.lastLevelType = levelType;
  levelsShown_ = true;

  if (worlds) FadeOut(worlds.get(), kFade);
  if (levels) {
    levels->gameObject().SetActive(true);
    engine::Tween::Kill(levels.get());
    levels->SetAlpha(0);
    engine::TweenFade(levels.get(), 1, kFade);
  }
  if (locationText) locationText->SetText(LocationText(levelType));

  // Without a manager the level view has already opened by now; its list just stays empty.
  if (!cm || !levelsParent) return;
  if (!levelPref.valid()) {
    engine::Log::Error("ChooseWorldPanel: no level tile template is set");
    return;
  }
  std::vector<engine::GameObject*> tiles;
  bool allBefore = true;  // every earlier level of the world has its time beaten
  for (std::size_t i = 0; i < records.size(); ++i) {
    const LevesParameters& level = records[i];
    const int number = static_cast<int>(i) + 1;
    // Scripts and tests name a tile by its number within the world.
    LevelUI* tile = NewTile<LevelUI>(levelPref, *levelsParent, "Level " + std::to_string(number));
    // Leaves the loop, not the method, so the tiles made so far are still laid out.
    if (!tile) break;
    const bool beaten = cm->IsTimeBeaten(level);
    // If only level 1 is beaten, level 1 reads "YOU MADE IT!", level 2 "BEAT THIS TIME:" and level
    // 3 "BEST TIME:", and the fifth argument of Set is true, true, false. A beaten level that
    // follows an unbeaten one still gets true.
    const char* line = beaten ? kTextMadeIt : (allBefore ? kTextBeatThis : kTextBestTime);
    tile->Set(beaten, number, cm->GetTimeSec(level), line, beaten || allBefore, level.lvl, level.id);
    // Updated after the tile is set, so a level is judged by those before it and not by itself.
    allBefore = allBefore && beaten;
    tiles.push_back(&tile->gameObject());
  }
  kLevelGrid.LayOut(*levelsParent, tiles);
  if (levelsScroll) levelsScroll->SetVerticalNormalizedPosition(1);
}

void ChooseWorldPanel::CloseLevelButton() {
  levelsShown_ = false;
  ShowWorldsView(kFade);
  if (levels) FadeOut(levels.get(), kLevelsFadeOut);
  RestoreWorldScroll();
  Click();
}

void ChooseWorldPanel::CloseButton() {
  PanelManager::HidePanels();
  PanelManager::Show(kPanelGame, kGamePanelDelay);
  Click();
}

void ChooseWorldPanel::BackStep() {
  if (LevelsOpen()) {
    CloseLevelButton();
  } else {
    CloseButton();
  }
}

void ChooseWorldPanel::BackToNormalMode() {
  // Copied back only from within a challenge: outside it, Level() is already the normal one and
  // the saved number may be older. The flag must be read before the next line clears it.
  if (GameManager::OpenWorldChallenge()) Upgrades::SetLevel(Upgrades::NormalModeLevel());
  GameManager::SetOpenWorldChallenge(false);
  PanelManager::HidePanels();
  Restart(kRestartDelay);
}

void ChooseWorldPanel::OpenLevelButton(int lvl) {
  // Saved only on the way in, before SetLevel overwrites the number. From normal level 14,
  // choosing level 40 and then 52 keeps 14 saved; saving at each choice would replace it with 40.
  if (!GameManager::OpenWorldChallenge()) Upgrades::SetNormalModeLevel(Upgrades::Level());
  GameManager::SetOpenWorldChallenge(true);
  Upgrades::SetLevel(lvl);
  PanelManager::HidePanels();
  Restart(kRestartDelay);
}

}  // namespace game

#pragma once
// "choose world panel": the challenge mode's world list and, for the chosen world, its levels
// against the clock. Also the way back to the normal level sequence.
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "game/run/level_type.h"
#include "game/run/leves_parameters.h"
#include "game/ui/panel.h"

namespace engine {
class CanvasGroup;
class ScrollRect;
class Text;
}  // namespace engine

namespace game {

class ChooseWorldPanel : public Panel {
 public:
  TORBAKK_COMPONENT(ChooseWorldPanel)

  static constexpr const char* kPanelName = "choose world panel";
  static constexpr const char* kPanelGame = "game panel";
  static constexpr const char* kTextMadeIt = "YOU MADE IT!";
  static constexpr const char* kTextBeatThis = "BEAT THIS TIME:";
  static constexpr const char* kTextBestTime = "BEST TIME:";
  static constexpr float kFade = 0.15f;           // s, views fading in and the world view out
  static constexpr float kLevelsFadeOut = 0.1f;   // s
  static constexpr float kRestartDelay = 0.2f;    // s
  static constexpr float kGamePanelDelay = 0.1f;  // s

  engine::Ref<engine::CanvasGroup> worlds;  // the world list view
  engine::Ref<engine::CanvasGroup> levels;  // one world's level list view
  engine::Ref<engine::ScrollRect> worldScroll;
  engine::Ref<engine::ScrollRect> levelsScroll;
  engine::TemplateRef levelPref;  // level tile
  engine::Ref<engine::GameObject> levelsParent;
  engine::Ref<engine::Text> locationText;
  engine::Ref<engine::GameObject> backToNormalModeGO;
  // World tiles come from the catalogue: one per world, in catalogue order, under worldsParent.
  engine::TemplateRef worldPref;
  engine::Ref<engine::GameObject> worldsParent;

  // Kept across scene reloads, so a beaten time returns to the same world's list.
  struct Shared {
    bool openLastWorld = false;
    LevelType lastLevelType = LevelType::none;
    float worldScrollPos = 0;  // 0 shows the top of the world list, 1 its bottom
    int challangeID = 0;       // tile number of the chosen level within its world
  };
  static Shared shared;

  void Show() override;
  void Hide() override;
  void HideInstant() override;

  void OpenWorld(LevelType levelType);
  void CloseLevelButton();
  void CloseButton();
  void BackToNormalMode();
  void OpenLevelButton(int lvl);
  // The back control: from a level list to the world list, from the world list to the start screen.
  void BackStep();
  bool LevelsOpen() const;

  static std::string LocationText(LevelType type);
  // Every world of the catalogue once, in catalogue order.
  static std::vector<LevelType> CatalogueWorlds(const std::vector<LevesParameters>& levels);

  void Awake() override;

 private:
  void BuildWorldTiles();
  void SaveWorldScroll();
  void RestoreWorldScroll();
  void ShowWorldsView(float fade);
  bool worldTilesBuilt_ = false;
  bool levelsShown_ = false;  // a world's list is up (or fading in)
};

// Defined after the class: its defaults need the complete type.
inline ChooseWorldPanel::Shared ChooseWorldPanel::shared{};

}  // namespace game

#pragma once
// The two-page explanation of the tutorial drive. The truck stays frozen while it is open.
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "game/ui/panel.h"

namespace game {

class TutorialPanel : public Panel {
 public:
  TORBAKK_COMPONENT(TutorialPanel)

  static constexpr float kPageIn = 0.4f;       // s
  static constexpr float kPageOut = 0.25f;     // s
  static constexpr float kCloseDelay = 0.25f;  // s before page 2 leaves
  static constexpr float kShowGuard = 0.3f;    // s of real time before the first press counts
  static constexpr float kPageGuard = 0.2f;    // s of real time after turning the page

  engine::Ref<engine::GameObject> panel1;
  engine::Ref<engine::GameObject> panel2;
  float delay = 0;  // real time since start before which presses are ignored

  // The panel is open; the follow camera and the game panel read it.
  // Class-wide state, reset for every new World.
  struct Shared {
    bool isTutorialShowed = false;
  };
  static Shared shared;

  void Show() override;
  void Hide() override;
  void HideInstant() override;
  void NextButton();

 private:
  engine::Task ClosePage2();
};
inline TutorialPanel::Shared TutorialPanel::shared;

}  // namespace game

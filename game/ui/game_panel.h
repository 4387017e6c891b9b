#pragma once
// "game panel": the start screen before the first press, the in-run HUD after it.
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "game/ui/panel.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class ProgressBar;
class Scaler;

class GamePanel : public Panel {
 public:
  TORBAKK_COMPONENT(GamePanel)

  // Store keys.
  static constexpr const char* kPrefsNoFirst = "NoFirst";
  static constexpr const char* kPrefsGoldenFrameStartCounter = "golden_frame_start_counter";
  static constexpr int kStoredSet = 5;
  // Remote parameters.
  static constexpr const char* kRemoteGameplayBanner = "GAME_GAMEPLAY_BANNER";
  // Panels.
  static constexpr const char* kPanelSettings = "settings panel";
  static constexpr const char* kPanelGameOver = "game over panel";
  // Above this many run coins the restart button leads to the game over screen to collect them.
  static constexpr float kRestartCollectCoins = 100;

  engine::Ref<ProgressBar> progressBar;
  engine::Ref<engine::GameObject> coinsLabel;
  engine::Ref<engine::GameObject> canister;
  engine::Ref<Scaler> restartButtonScaler;
  engine::Ref<engine::GameObject> settingButton;
  // The shop's object (it carries UpgradeButtons); the slide-out needs only the object.
  engine::Ref<engine::GameObject> upgradeButtons;
  engine::Ref<engine::GameObject> upgradeButtonsParent;
  engine::Ref<engine::GameObject> changeCarButton;
  engine::Ref<engine::GameObject> challengeMode;
  engine::Ref<engine::GameObject> holdToDrive;
  engine::Ref<engine::GameObject> holdToDriveText;
  engine::Ref<engine::GameObject> levelProgress;
  engine::Ref<engine::Image> dimmer;
  engine::Ref<engine::Text> levelTxt;
  engine::Ref<engine::Text> challengeTxt;
  engine::Ref<engine::Text> timeToBeatText;
  engine::Ref<engine::Text> yourTimeText;
  std::vector<engine::Ref<engine::GameObject>> toDisable;
  std::string timeToBeat;

  static GamePanel* Instance() { return engine::InstanceOf(instance_); }
  // Class-wide state, reset for every new World.
  struct Shared {
    bool restartButtonUsed = false;
  };
  static Shared shared;

  void Show() override;
  void Hide() override;
  void HideInstant() override;

  void StartGameButton();
  void StartGameButtonDelay();
  void ShowSettingsPanel();
  void RestartButton();
  void ReOpen();
  void GamePlayBannerState();
  void DestroyUpgradeButtons();

  // Whether the hold-to-drive hint shows this frame, and the rule it follows.
  struct HintState {
    bool runStarted = false;
    bool tutorial = false;
    int tutorialStep = 0;  // TutorialSteps
    int levelLocal = 0;
    bool held = false;
    float fuel = 0;
    bool tutorialPanelOpen = false;
  };
  // Whether a rule applies at all (the hint is then placed and shown or hidden), and its answer.
  struct Hint {
    bool applies = false;
    bool show = false;
  };
  static Hint HoldToDriveHint(const HintState& s);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void HideCrossPromo();
  // A run that ended keeps the HUD until the game over panel; only the controls go.
  void RunEnded();
  bool runEnded_ = false;
  std::string yourTime_;      // the challenge timer's text, rebuilt in place every frame
  float dimmerAlpha_ = 0.6f;  // the dimmer's designed alpha, read on Awake
  static inline engine::Ref<GamePanel> instance_;
};
inline GamePanel::Shared GamePanel::shared;

}  // namespace game

#pragma once
// The end of every run: the headline, the run's coins counting up, the multiplier reel a rewarded
// video pays out, the collect button (which may bring an interstitial), the refill offer after an
// empty tank late in a level, and in challenge mode the run time against the time to beat.
// Collecting banks the coins, collapses the panel and restarts the game.
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "engine/math/vector2.h"
#include "game/kit/kordex.h"
#include "game/ui/panel.h"
#include "game/ui/refill_panel.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class CoinsMultiplierLabel;
enum class VIDEO;

class GameOverPanel : public Panel {
 public:
  TORBAKK_COMPONENT(GameOverPanel)

  // Analytics events, parameters and values.
  static constexpr const char* kEventVideoWatched = "a_game_over_video_watched";
  static constexpr const char* kEventVideoFail = "a_game_over_video_fail";
  static constexpr const char* kEventGetCoinsNoVideo = "a_game_over_get_coins_no_video";
  static constexpr const char* kEventRefillGameOver = "a_refill_game_over";
  static constexpr const char* kParamGameState = "game_state";
  static constexpr const char* kParamVideoState = "video_state";
  static constexpr const char* kParamCoinMultiplier = "coin_multiplier";
  static constexpr const char* kVideoWatched = "video_watched";
  static constexpr const char* kVideoFail = "video_fail";
  static constexpr const char* kGetCoinsWithoutVideo = "get_coins_without_video";
  // Texts.
  static constexpr const char* kYourTime = "your time: ";
  static constexpr const char* kTimeToBeat = "time to beat: ";

  static constexpr float kRefillShare = 0.8f;    // of a full tank
  static constexpr float kFlightThreshold = 30;  // coins above this fly to the wallet
  static constexpr int kMaxFlyingCoins = 1000;
  static constexpr float kRestartDelay = 0.5f;  // s

  // Buttons.
  engine::Ref<engine::GameObject> coinsx3Button;
  engine::Ref<engine::GameObject> getCoinsButton;
  engine::Ref<engine::GameObject> refillButton;
  std::vector<engine::Ref<engine::GameObject>> buttons;  // counted to size the panel
  // Texts.
  engine::Ref<engine::Text> levelCompleted;
  engine::Ref<engine::Text> levelUncompleted;
  engine::Ref<engine::Text> noFuelText;
  engine::Ref<engine::Text> loseReasonText;  // why a lost run ended, under the headline
  engine::Ref<engine::Text> tutorialHint;    // the tutorial's next step, in the reel's place
  engine::Ref<engine::Text> collected;
  engine::Ref<engine::Text> collected2;
  engine::Ref<engine::Text> multiplyCollected;
  engine::Ref<engine::Text> distanceText;
  engine::Ref<engine::Text> timeToBeatText;
  engine::Ref<engine::Text> yourTimeText;
  // Objects.
  engine::Ref<engine::GameObject> challangeModePanel;
  engine::Ref<engine::GameObject> newRecord;
  engine::Ref<engine::GameObject> tryagain;
  engine::Ref<engine::GameObject> youWonContainer;
  // The box whose size follows the number of buttons shown.
  engine::Ref<engine::RectTransform> panel;
  engine::math::Vector2 fullDelta;      // three buttons
  engine::math::Vector2 mediumDelta;    // two
  engine::math::Vector2 smallDelta;     // one
  engine::math::Vector2 noButtonDelta;  // none
  // Coin flight.
  engine::Ref<engine::GameObject> coinBeginAnim;
  engine::Ref<engine::GameObject> coinTargetAnim;
  engine::TemplateRef coinPrefab;
  engine::Ref<CoinsMultiplierLabel> mulipLabel;

  float muliplier = 3;
  float coins = 0;             // the number `collected` shows
  float coinsTarget = 0;       // the number it moves toward
  bool blockButtons1 = false;  // a video paid out
  bool animated = false;       // the closing animation started
  bool panelShowed = false;
  bool allowRefill = false;
  bool recordIsBeaten = false;
  float delayTimer = 0;

  // True while the panel is shown; the mid-run refill offer reads it.
  // Class-wide state, reset for every new World.
  struct Shared {
    bool isShowedGameOver = false;
  };
  static Shared shared;

  void Show() override;
  void Hide() override;
  void HideInstant() override;

  int GetMultiplier() const;
  // The draw for a uniform v in [0, 1] and the win counter (which includes the win being shown).
  static int MultiplierFor(float v, int winnings);

  struct RefillInputs {
    bool state = false;
    float fuel = 0;
    bool refillVideo = false;
    bool allowRefill = false;
    float progress = 0;  // the truck's road fraction
    float threshold = RefillPanel::kRefillThresholdDefault;
    int level = 0;  // stored level index
  };
  static bool RefillOffered(const RefillInputs& in);
  void RefillState(bool state, float dur);

  void Collectx3Coins();
  void CollectCoins();
  void RefillButton();
  void Refill();

  void PM_VideoWillShow(VIDEO type);
  void PM_VideoFail(VIDEO type);
  void PM_VideoWatched(VIDEO type);

  // The steps of Show.
  void ResetForShowing();
  void ShowRunCoins();
  void ShowOutcome();
  void AdvanceTutorial();
  void ShowChallengeResult();

  engine::Task AnimCoinsCoro(float coins, float delay, bool video);
  engine::Task ShowCoro();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static bool IsCoinsVideo(VIDEO type);
  void ShowLoseReason();
  void SendGameOverEvent(const char* name, const char* videoState, const std::string& multiplier) const;
  void Credit(bool video);
  void FlyCoin();
  void CountCoins(float dt);
  void Resize(engine::math::Vector2 target, float smoothDt);
  void StackButtons();

  std::vector<engine::math::Vector2> slots_;  // the buttons' places in the scene, top to bottom
  unsigned stackedMask_ = ~0u;                // the buttons shown when they were last stacked
  bool getCoinsPending_ = false;              // the collect button is still to come in
  bool countReported_ = true;                 // the trace has seen the count reach its current target
  bool youWonHiding_ = false;                 // the container's closing tween runs once per showing
  int willShowToken_ = 0;
  int failToken_ = 0;
  int watchedToken_ = 0;
};
inline GameOverPanel::Shared GameOverPanel::shared;

}  // namespace game

/*
 * Carries a finished run from its result screen to the next start. Show clears what the last
 * showing left, fills the texts from the shared state of the game, then lets the tutorial and
 * challenge steps override the plain win or lose view. A press on a button either asks PM for a
 * video, whose outcome comes back through the PM_Video handlers, or goes straight to
 * AnimCoinsCoro, where both ways of collecting end. Update runs beside this and chases targets:
 * the other methods set coinsTarget, flags and button visibility, and the number and the box
 * follow frame by frame.
 */
#include "game/ui/game_over_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/content/resources.h"
#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/ads/pm.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/level_analytics.h"
#include "game/run/levels_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/coin_flight.h"
#include "game/ui/coins_multiplier_label.h"
#include "game/ui/panel_manager.h"
#include "game/ui/refill_panel.h"
#include "game/util/time_format.h"
#include "game/vehicle/rear_wheel_drive.h"
#include "game/vehicle/vehicle.h"

namespace game {
namespace {

using engine::math::Mathf;
using engine::math::Vector2;
using engine::math::Vector3;

const auto kReg = engine::ComponentType<GameOverPanel>("GameOverPanel")
                      .Field("key", &Panel::key)
                      .Field("popup", &Panel::popup)
                      .Field("coinsx3Button", &GameOverPanel::coinsx3Button)
                      .Field("getCoinsButton", &GameOverPanel::getCoinsButton)
                      .Field("refillButton", &GameOverPanel::refillButton)
                      .Field("buttons", &GameOverPanel::buttons)
                      .Field("levelCompleted", &GameOverPanel::levelCompleted)
                      .Field("levelUncompleted", &GameOverPanel::levelUncompleted)
                      .Field("noFuelText", &GameOverPanel::noFuelText)
                      .Field("loseReasonText", &GameOverPanel::loseReasonText)
                      .Field("tutorialHint", &GameOverPanel::tutorialHint)
                      .Field("collected", &GameOverPanel::collected)
                      .Field("collected2", &GameOverPanel::collected2)
                      .Field("multiplyCollected", &GameOverPanel::multiplyCollected)
                      .Field("distanceText", &GameOverPanel::distanceText)
                      .Field("timeToBeatText", &GameOverPanel::timeToBeatText)
                      .Field("yourTimeText", &GameOverPanel::yourTimeText)
                      .Field("challangeModePanel", &GameOverPanel::challangeModePanel)
                      .Field("newRecord", &GameOverPanel::newRecord)
                      .Field("tryagain", &GameOverPanel::tryagain)
                      .Field("youWonContainer", &GameOverPanel::youWonContainer)
                      .Field("panel", &GameOverPanel::panel)
                      .Field("fullDelta", &GameOverPanel::fullDelta)
                      .Field("mediumDelta", &GameOverPanel::mediumDelta)
                      .Field("smallDelta", &GameOverPanel::smallDelta)
                      .Field("noButtonDelta", &GameOverPanel::noButtonDelta)
                      .Field("coinBeginAnim", &GameOverPanel::coinBeginAnim)
                      .Field("coinTargetAnim", &GameOverPanel::coinTargetAnim)
                      .Field("coinPrefab", &GameOverPanel::coinPrefab)
                      .Field("mulipLabel", &GameOverPanel::mulipLabel);

// The calls are chained with &&, so a registration that returns false also keeps the ones after it
// from running.
const bool kActions =
    engine::UIActions::Method("GameOverPanel.Collectx3Coins", &GameOverPanel::Collectx3Coins) &&
    engine::UIActions::Method("GameOverPanel.CollectCoins", &GameOverPanel::CollectCoins) &&
    engine::UIActions::Method("GameOverPanel.RefillButton", &GameOverPanel::RefillButton);

const bool kReset = engine::StaticState::Register(GameOverPanel::shared);

// The cast drops the fraction instead of rounding: 57.9 becomes "57". CountCoins depends on this.
std::string Whole(float v) { return std::to_string(static_cast<long long>(v)); }

// A null reference is skipped, so a scene that leaves an optional object unset still works; the
// overloads below do the same for texts.
void SetShown(engine::GameObject* g, bool on) {
  if (g) g->SetActive(on);
}
void SetShown(engine::Text* t, bool on) {
  if (t) t->gameObject().SetActive(on);
}
void SetText(engine::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}
bool Active(const engine::GameObject* g) { return g && g->activeSelf(); }

// Stops the button's tweens, shrinks it over `dur` and deactivates it at the end.
void ScaleOut(engine::GameObject* g, float dur) {
  if (!g) return;
  // The callback runs later, when the button may already be gone, so it holds a Ref and looks the
  // object up again.
  engine::Ref<engine::GameObject> ref(g);
  engine::Tween::Kill(&g->transform());
  engine::TweenScale(&g->transform(), 0.0f, dur).SetEase(engine::Ease::OutQuart).OnComplete([ref] {
    if (engine::GameObject* o = ref.get()) o->SetActive(false);
  });
}

// Grows from whatever scale the button has now, so a button caught halfway through ScaleOut comes
// back from there. The running tween is stopped first, or two would drive the same scale.
void ScaleIn(engine::GameObject* g, float to, float dur) {
  if (!g) return;
  engine::Tween::Kill(&g->transform());
  g->SetActive(true);
  engine::TweenScale(&g->transform(), to, dur).SetEase(engine::Ease::OutQuart);
}

// The collect button rests slightly smaller than the others; ShowCoro and PM_VideoFail share the
// value so it returns to the same size.
constexpr float kGetCoinsScale = 0.9f;
constexpr float kShowGetCoinsDelay = 0.5f;  // s
constexpr float kButtonTween = 0.2f;        // s
constexpr float kClosingTween = 0.1f;       // s
constexpr float kCountSnap = 10;            // coins
// Multiplied by the frame time: at 60 frames per second the factor is 10/60, so a frame closes
// about a sixth of the gap. The resize rates below work the same way, 20 closing a third and 40
// two thirds.
constexpr float kCountRate = 10;            // lerp factor per second
constexpr float kResizeRate = 20;
constexpr float kCollapseRate = 40;
constexpr float kCollapseDelay = 0.5f;  // s after the count reaches 0
constexpr float kYouWonDelay = 0.3f;
constexpr float kYouWonDuration = 0.5f;

}  // namespace

// ---------------------------------------------------------------- lifecycle

void GameOverPanel::Awake() {
  shared.isShowedGameOver = false;
  // Records where the buttons stand before StackButtons moves one. A null button or one without a
  // RectTransform adds no slot, so slots_ can be shorter than buttons.
  for (auto& b : buttons)
    if (engine::RectTransform* rt = b ? b->transform().asRect() : nullptr)
      slots_.push_back(rt->anchoredPosition());
  // Larger y is higher up, so index 0 becomes the top place whatever the order of the list.
  std::sort(slots_.begin(), slots_.end(), [](Vector2 a, Vector2 b) { return a.y > b.y; });
  // The handlers are stored in class-wide PM events, so they hold a Ref and check it rather than
  // capture this. The tokens are kept for OnDestroy.
  engine::Ref<GameOverPanel> self(this);
  willShowToken_ = PM::VideoWillShow.Add([self](VIDEO v) {
    if (GameOverPanel* p = self.get()) p->PM_VideoWillShow(v);
  });
  failToken_ = PM::VideoFail.Add([self](VIDEO v) {
    if (GameOverPanel* p = self.get()) p->PM_VideoFail(v);
  });
  watchedToken_ = PM::VideoWatched.Add([self](VIDEO v) {
    if (GameOverPanel* p = self.get()) p->PM_VideoWatched(v);
  });
}

void GameOverPanel::OnDestroy() {
  if (willShowToken_) PM::VideoWillShow.Remove(willShowToken_);
  if (failToken_) PM::VideoFail.Remove(failToken_);
  if (watchedToken_) PM::VideoWatched.Remove(watchedToken_);
  // Zero means not subscribed, so a second call would remove nothing.
  willShowToken_ = failToken_ = watchedToken_ = 0;
}

// ---------------------------------------------------------------- showing

int GameOverPanel::MultiplierFor(float v, int winnings) {
  // New players see the big multiplier most of the time; later it becomes rare.
  if (winnings < 6) return v < 0.7f ? 5 : (v < 0.9f ? 4 : 3);
  // From the sixth win on, 5 has a 5% share, 4 has 68% and 3 has 27%; before that the shares are
  // 70, 20 and 10. A v of 0.5 gives 5 at three wins but 4 at ten.
  return v < 0.05f ? 5 : (v < 0.73f ? 4 : 3);
}

// Draws anew at each call, so ShowRunCoins stores one result in muliplier and the reel, the texts
// and the payout all use that.
int GameOverPanel::GetMultiplier() const {
  return MultiplierFor(engine::Random::value(), GameManager::WinningsCounter());
}

// The order of steps matters: ShowOutcome sets headlines and the refill offer from the win and
// lose flags, and the tutorial and challenge steps then replace parts of that. StackButtons closes
// the sequence so that it sees their result.
void GameOverPanel::Show() {
  recordIsBeaten = false;
  Panel::Show();
  // After the base: its activation runs Awake at the first showing, which clears the flag.
  shared.isShowedGameOver = true;
  ResetForShowing();
  ShowRunCoins();
  ShowOutcome();
  if (Tutorial::IsTutorial()) AdvanceTutorial();
  SetShown(getCoinsButton.get(), false);
  // Set before StackButtons below, or the first stacking would give the collect button's place
  // away.
  getCoinsPending_ = true;
  StartCoroutine(ShowCoro());
  if (GameManager::OpenWorldChallenge()) ShowChallengeResult();
  // Last: it reads which headline the steps above left up.
  ShowLoseReason();
  StackButtons();
}

void GameOverPanel::ResetForShowing() {
  // Opens at the three-button size; Update then eases the box to the size for the buttons really
  // active.
  if (panel) panel->SetSizeDelta(fullDelta);

  // The button handlers return while animated or blockButtons1 is set, and a leftover delayTimer
  // would start the collapse without its pause, so a second showing needs them cleared.
  animated = false;
  panelShowed = true;
  coins = 0;
  delayTimer = 0;
  youWonHiding_ = false;

  // Whole coins from here on, so the number shown is the number banked. With 57.8 coins and a
  // multiplier of 3 the offer reads 171, not 173. This has to precede ShowRunCoins, which reads
  // the value.
  Upgrades::shared.LevelCoins = std::floor(Upgrades::shared.LevelCoins);
  blockButtons1 = false;
}

// The run's coins, the multiplier the reel offers and the distance driven.
void GameOverPanel::ShowRunCoins() {
  muliplier = static_cast<float>(GetMultiplier());
  if (CoinsMultiplierLabel* reel = mulipLabel.get()) reel->Set(static_cast<int>(muliplier));

  const float runCoins = Upgrades::shared.LevelCoins;
  SetText(collected.get(), "0");
  // The text starts at "0" and CountCoins climbs to this target over the next frames.
  coinsTarget = runCoins;
  countReported_ = false;
  SetText(collected2.get(), Whole(runCoins));
  // The same product that Credit banks after a watched video: 57 coins at 4 read 228.
  SetText(multiplyCollected.get(), Whole(muliplier * runCoins));
  SetText(distanceText.get(), Whole(Vehicle::shared.totalDistance) + "m");
}

// Won or lost, and whether the refill button is offered.
void GameOverPanel::ShowOutcome() {
  SetShown(noFuelText.get(), false);
  SetShown(challangeModePanel.get(), false);
  SetShown(levelCompleted.get(), GameManager::shared.GameWin);
  SetShown(levelUncompleted.get(), GameManager::shared.GameLose);
  if (mulipLabel) SetShown(&mulipLabel->gameObject(), true);
  SetShown(tutorialHint.get(), false);

  // The panel lives as long as the scene: the loss after a refill finds allowRefill set.
  allowRefill = GameManager::shared.GameLose && !allowRefill;
  // Needs allowRefill from the line above. A first loss turns it from false to true; a loss right
  // after a refill turns it back to false, so the offer is not repeated. A win leaves it false.
  RefillState(true, 0);
}

// A first drive that ran dry sends the player to buy fuel; won drives move the tutorial on.
void GameOverPanel::AdvanceTutorial() {
  const TutorialSteps step = Tutorial::CurrStep();
  // The first drive moves on through an empty tank alone; a first drive that ends with fuel left
  // keeps its step, even when won.
  if (step == TutorialSteps::FirstDrive && Upgrades::CurrentFuel() <= 0) {
    SetShown(coinsx3Button.get(), false);
    SetShown(levelCompleted.get(), false);
    SetShown(levelUncompleted.get(), false);
    SetShown(noFuelText.get(), true);
    // No video to multiply the coins: the reel's place tells what to do next.
    if (mulipLabel) SetShown(&mulipLabel->gameObject(), false);
    SetShown(tutorialHint.get(), true);
    // Withdraws what ShowOutcome may have offered a moment ago.
    RefillState(false, 0);
    Tutorial::SetCurrStep(TutorialSteps::BuyFuel);
  } else if (GameManager::shared.GameWin) {
    // A showing advances the tutorial by at most one step: a win in SecondDrive leads to
    // TwoMountains, and End takes another win.
    if (step == TutorialSteps::SecondDrive) {
      Tutorial::SetCurrStep(TutorialSteps::TwoMountains);
    } else if (step == TutorialSteps::TwoMountains) {
      Tutorial::SetCurrStep(TutorialSteps::End);
    }
  }
}

void GameOverPanel::ShowLoseReason() {
  engine::Text* line = loseReasonText.get();
  if (!line) return;
  // Under "LEVEL FAILED" only: the tutorial's own "OUT OF FUEL" and the challenge times say enough.
  const LoseReason reason = RunEndReason::Get();
  const bool failed = levelUncompleted && levelUncompleted->gameObject().activeSelf();
  SetText(line, RunEndReason::Text(reason));
  SetShown(line, failed && reason != LoseReason::None);
}

// The challenge's own result: the time against the time to beat, and a new record.
void GameOverPanel::ShowChallengeResult() {
  SetShown(challangeModePanel.get(), true);
  SetShown(levelCompleted.get(), false);
  SetShown(levelUncompleted.get(), false);
  const float time = GameManager::shared.timeFromStart;
  const ChallengeModeManager* challenge = ChallengeModeManager::Ins();
  const LevelsManager* levels = LevelsManager::Ins();
  // Stays at kNoTime when a manager is absent, so the text below still has a value to format.
  float best = ChallengeModeManager::kNoTime;
  if (challenge && levels) {
    best = challenge->GetTimeSec(levels->GetCurrLevel());
  } else {
    engine::Log::Error(
        "GameOverPanel: no ChallengeModeManager or LevelsManager; the time to beat is unknown");
  }
  SetText(yourTimeText.get(), kYourTime + TimeFormat::Format(time));
  // best was read before LevelCompleted receives the new time, so a record run still displays the
  // time it beat.
  SetText(timeToBeatText.get(), kTimeToBeat + ChallengeModeManager::TimeToBeatText(best));
  // A tie counts as a record, and a win is required, so a quick loss does not qualify.
  if (time <= best && GameManager::shared.GameWin && challenge) {
    if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::bestRecord);
    SetShown(newRecord.get(), true);
    SetShown(tryagain.get(), false);
    ChallengeModeManager::Ins()->LevelCompleted(Upgrades::Level(), time);
    Vibration::PlaySlightLongVibe();
    if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::upgradeMorecoins);
    // Read at the end of AnimCoinsCoro, where it selects the restart that also opens the
    // challenge.
    recordIsBeaten = true;
  } else {
    SetShown(newRecord.get(), false);
    SetShown(tryagain.get(), true);
  }
}

engine::Task GameOverPanel::ShowCoro() {
  co_await engine::WaitForSeconds{kShowGetCoinsDelay};
  // Cleared in the same step that activates the button. StackButtons counts it as placed before
  // and after, so its mask does not change and nothing moves.
  getCoinsPending_ = false;
  if (engine::GameObject* g = getCoinsButton.get()) {
    g->SetActive(true);
    g->transform().SetLocalScale(Vector3(0, 0, 0));
    engine::TweenScale(&g->transform(), kGetCoinsScale, kButtonTween).SetEase(engine::Ease::OutQuart);
  }
}

void GameOverPanel::Hide() {
  // With panelShowed false the PM_Video handlers ignore what arrives later, including events for
  // videos requested elsewhere.
  shared.isShowedGameOver = false;
  panelShowed = false;
  Panel::Hide();
}

void GameOverPanel::HideInstant() {
  shared.isShowedGameOver = false;
  panelShowed = false;
  Panel::HideInstant();
}

// ---------------------------------------------------------------- refill button

bool GameOverPanel::RefillOffered(const RefillInputs& in) {
  // Every condition must hold. The progress comparison is strict, so standing exactly on the
  // threshold gives no offer, and the level is a zero-based index: the first one to qualify is 3,
  // which GamePanel displays as LEVEL 4.
  return in.state && in.fuel <= 0 && in.refillVideo && in.allowRefill && in.progress > in.threshold &&
         in.level > 2;
}

// A false state hides the button whatever the rest says; a true one merely permits it. The inputs
// are read afresh at each call, so after a failed video the offer returns if it still applies.
void GameOverPanel::RefillState(bool state, float dur) {
  RefillInputs in;
  in.state = state;
  in.fuel = Upgrades::CurrentFuel();
  in.refillVideo = PM::IsRefillVideo();
  in.allowRefill = allowRefill;
  in.progress = RearWheelDrive::shared.progress;
  in.threshold = RefillPanel::RefillThreshold();
  in.level = Upgrades::Level();
  if (RefillOffered(in)) {
    ScaleIn(refillButton.get(), 1, dur);
  } else {
    ScaleOut(refillButton.get(), dur);
  }
}

// ---------------------------------------------------------------- buttons

void GameOverPanel::Collectx3Coins() {
  // Both flags mean the coins are already being paid out, so a press now must not start a second
  // payout. Nothing is credited here; that waits for PM_VideoWatched.
  if (blockButtons1 || animated) return;
  if (PM* pm = PM::Ins()) {
    pm->TryShowVideo(GameManager::shared.GameWin ? VIDEO::GAME_OVER_WIN_COINSx3
                                                 : VIDEO::GAME_GAME_OVER_LOSE_COINSx3);
  } else {
    engine::Log::Error("GameOverPanel: no PM in the scene; no video");
  }
  if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::click);
}

void GameOverPanel::CollectCoins() {
  if (blockButtons1 || animated) return;
  // No video and no delay: the coroutine goes on without the pause and banks the plain run coins.
  StartCoroutine(AnimCoinsCoro(Upgrades::shared.LevelCoins, 0, false));
  // The flag is class-wide and is set even without a PM, so later collects skip the interstitial
  // as long as it stays set.
  if (!PM::shared.isVideoWatched) {
    if (PM* pm = PM::Ins()) pm->TryShowInterstitial();
    PM::shared.isVideoWatched = true;
  }
  if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::click);
  SendGameOverEvent(kEventGetCoinsNoVideo, kGetCoinsWithoutVideo, "1");
}

void GameOverPanel::RefillButton() {
  if (blockButtons1 || animated) return;
  if (PM* pm = PM::Ins()) {
    pm->TryShowVideo(VIDEO::REFILL);
  } else {
    engine::Log::Error("GameOverPanel: no PM in the scene; no video");
  }
}

// Reached from PM_VideoWatched, not from the button itself. Fuel is raised before ContinueGame so
// the run resumes with it, and Credit is not called, so this method leaves LevelCoins as they
// were.
void GameOverPanel::Refill() {
  if (Upgrades* u = Upgrades::Ins())
    Upgrades::SetCurrentFuel(RefillPanel::RefilledFuel(Upgrades::CurrentFuel(), u->FuelMax()));
  Vibration::PlaySlightVibe();
  if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::horn2, 0.6f);
  const int level = Upgrades::Level();
  Kordex::SendEvent(kEventRefillGameOver, LevelAnalytics::Params(level));
  RefillPanel::CallRefillEvent();
  PanelManager::HidePanels();
  if (GameManager* gm = GameManager::Ins()) {
    gm->ContinueGame();
  } else {
    engine::Log::Error("GameOverPanel: no GameManager in the scene; the run cannot continue");
  }
}

void GameOverPanel::SendGameOverEvent(const char* name, const char* videoState,
                                      const std::string& multiplier) const {
  engine::AnalyticsParams params{{kParamGameState, GameManager::shared.GameWin ? "win" : "lose"},
                                 {kParamVideoState, videoState},
                                 {kParamCoinMultiplier, multiplier}};
  for (auto& p : LevelAnalytics::Params(Upgrades::Level())) params.push_back(std::move(p));
  Kordex::SendEvent(name, params);
}

// ---------------------------------------------------------------- video outcomes

bool GameOverPanel::IsCoinsVideo(VIDEO type) {
  return type == VIDEO::GAME_OVER_WIN_COINSx3 || type == VIDEO::GAME_GAME_OVER_LOSE_COINSx3;
}

void GameOverPanel::PM_VideoWillShow(VIDEO type) {
  // PM announces videos to every subscriber, so those of other kinds are dropped first. For a
  // coins video the buttons go away while it plays; PM_VideoFail brings them back.
  if (!panelShowed || !IsCoinsVideo(type)) return;
  ScaleOut(coinsx3Button.get(), kButtonTween);
  ScaleOut(getCoinsButton.get(), kButtonTween);
  RefillState(false, kButtonTween);
}

void GameOverPanel::PM_VideoFail(VIDEO type) {
  if (!panelShowed || !IsCoinsVideo(type)) return;
  ScaleIn(coinsx3Button.get(), 1, kButtonTween);
  ScaleIn(getCoinsButton.get(), kGetCoinsScale, kButtonTween);
  RefillState(true, kButtonTween);
  SendGameOverEvent(kEventVideoFail, kVideoFail, Whole(muliplier));
}

void GameOverPanel::PM_VideoWatched(VIDEO type) {
  if (!panelShowed) return;
  if (IsCoinsVideo(type)) {
    // The number first climbs from the run's coins to the multiplied sum, for example from 57 to
    // 228, during the one-second wait in AnimCoinsCoro, and then runs down to 0.
    coinsTarget = Upgrades::shared.LevelCoins * muliplier;
    countReported_ = false;
    // The multiplied amount decides whether coins fly: 10 coins at 4 make 40 and pass the
    // threshold of 30, while a plain collect of 10 does not.
    StartCoroutine(AnimCoinsCoro(Upgrades::shared.LevelCoins * muliplier, 1, true));
    Vibration::PlaySlightLongVibe();
    blockButtons1 = true;
    SendGameOverEvent(kEventVideoWatched, kVideoWatched, Whole(muliplier));
  } else if (type == VIDEO::REFILL) {
    // Stays set until ResetForShowing, so the refill cannot be requested again from this showing.
    blockButtons1 = true;
    Refill();
  }
}

// ---------------------------------------------------------------- closing

void GameOverPanel::Credit(bool video) {
  // LevelCoins holds the unmultiplied sum until now, so the multiplier is applied here once.
  // Zeroing it afterwards makes a repeated call add nothing.
  const float amount = video ? Upgrades::shared.LevelCoins * muliplier : Upgrades::shared.LevelCoins;
  Upgrades::SetCoins(Upgrades::Coins() + amount);
  Upgrades::shared.LevelCoins = 0;
}

void GameOverPanel::FlyCoin() {
  // Visual only: the balance is not touched, and a missing end point or prefab just skips the
  // flight.
  engine::GameObject* begin = coinBeginAnim.get();
  engine::GameObject* target = coinTargetAnim.get();
  if (!begin || !target || !coinPrefab.valid()) return;
  CoinFlight::Fly(coinPrefab, &transform(), begin->transform().position(), target->transform().position(),
                  [] {
                    if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::coin);
                  });
}

// The amount only chooses between flying coins and a quiet credit; Credit works out the sum itself
// from the video flag, so the two must agree.
engine::Task GameOverPanel::AnimCoinsCoro(float amount, float delay, bool video) {
  ScaleOut(coinsx3Button.get(), kClosingTween);
  ScaleOut(getCoinsButton.get(), kClosingTween);
  RefillState(false, kClosingTween);
  // Locks the button handlers and lets Update go on collapsing the box after Hide has cleared
  // panelShowed.
  animated = true;
  if (video) co_await engine::WaitForSeconds{delay};
  // Starts the count down; the collapse in Update waits for it to reach 0.
  coinsTarget = 0;
  countReported_ = false;
  const bool flight = amount > kFlightThreshold;
  if (flight) {
    float elapsed = 0;
    for (int made = 0; made < kMaxFlyingCoins; ++made) {
      FlyCoin();
      if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::coin);
      co_await engine::WaitForEndOfFrame{};
      co_await engine::WaitForEndOfFrame{};
      // A pass launches one coin and waits two frames, hence twice the frame time: about 1/30 s at
      // 60 frames per second. The wallet is credited once a full flight time has passed since the
      // first launch.
      elapsed += engine::Time::deltaTime() * 2;
      if (elapsed > CoinFlight::kFlightSeconds) {
        Credit(video);
        Vibration::PlaySlightLongVibe();
        break;
      }
    }
  } else {
    Credit(video);
  }
  engine::Trace::Emit("panel", {{"name", key}, {"event", "coins_banked"}, {"wallet", Upgrades::Coins()}});
  // The longer wait follows a flight, since coins launched just before the credit are still in the
  // air.
  co_await engine::WaitForSeconds{flight ? 1.0f : 0.3f};
  Hide();
  if (GameManager* gm = GameManager::Ins()) {
    if (recordIsBeaten) {
      gm->RestartGameAndOpenChallange(kRestartDelay);
    } else {
      gm->RestartGame(kRestartDelay);
    }
  } else {
    engine::Log::Error("GameOverPanel: no GameManager in the scene; no restart");
  }
}

// ---------------------------------------------------------------- every frame

void GameOverPanel::CountCoins(float dt) {
  // A lerp closes a share of the gap and would creep at the end, so the last 10 coins are jumped.
  // A run of 6 coins therefore shows its total at once.
  if (std::fabs(coinsTarget - coins) < kCountSnap) {
    coins = coinsTarget;
    if (!countReported_) {
      countReported_ = true;
      engine::Trace::Emit("panel", {{"name", key}, {"event", "coins_counted"}, {"coins", coinsTarget}});
    }
  } else if (coinsTarget > coins) {
    // The tick sounds on the way up; the count down to 0 is silent here.
    if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::coin);
  }
  // Aiming half a coin past the target keeps the truncated text from resting one short. From 20
  // toward 57 at 60 frames per second, a frame gives 20 + 37.5/6 = 26.25, shown as 26.
  coins = Mathf::Lerp(coins, coinsTarget + 0.5f, kCountRate * dt);
  SetText(collected.get(), Whole(coins));
}

void GameOverPanel::Resize(Vector2 target, float smoothDt) {
  if (!panel) return;
  panel->SetSizeDelta(Vector2::Lerp(panel->sizeDelta(), target, kResizeRate * smoothDt));
}

// The panel's sizes assume the shown buttons stand one under the other from the top slot. The
// collect button keeps its place while it is on its way in, so nothing below it jumps.
void GameOverPanel::StackButtons() {
  auto placed = [this](const engine::GameObject* b) {
    return Active(b) || (getCoinsPending_ && b && b == getCoinsButton.get());
  };
  unsigned mask = 0;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (placed(buttons[i].get())) mask |= 1u << i;
  // Positions are written only when the set of placed buttons changes. The initial mask has its
  // bits all set, so with fewer buttons than bits the first call does the layout.
  if (mask == stackedMask_) return;
  stackedMask_ = mask;
  // Slots are handed out in list order without gaps: with the second of three buttons hidden, the
  // third takes slot 1. Buttons beyond the recorded slots keep their position.
  std::size_t slot = 0;
  for (auto& b : buttons) {
    if (!placed(b.get())) continue;
    if (engine::RectTransform* rt = b->transform().asRect(); rt && slot < slots_.size())
      rt->SetAnchoredPosition(slots_[slot]);
    ++slot;
  }
}

void GameOverPanel::Update() {
  const float dt = engine::Time::deltaTime();
  const float smoothDt = engine::Time::smoothDeltaTime();
  CountCoins(dt);
  // Checked per frame because ScaleOut deactivates a button when its tween ends, well after the
  // call that hid it.
  StackButtons();

  // While one of these is active the box just follows the number of buttons, and the closing steps
  // below wait.
  if (Active(coinsx3Button.get()) || Active(getCoinsButton.get()) || Active(refillButton.get())) {
    int shown = 0;
    for (auto& b : buttons)
      if (Active(b.get())) ++shown;
    Resize(shown == 3   ? fullDelta
           : shown == 2 ? mediumDelta
           : shown == 1 ? smallDelta
                        : noButtonDelta,
           smoothDt);
    return;
  }
  // Collapse only within a showing or its closing; a panel hidden for a refill keeps its layout.
  if (!panelShowed && !animated) return;
  // Half-way values round to even, so a count resting at 0.5 reads as done.
  if (std::nearbyint(coins) != 0) {
    Resize(noButtonDelta, smoothDt);
    return;
  }
  // Counts from the moment the number reaches 0. The box starts to collapse after 0.5 s, while the
  // container needs 0.3 s of delay and 0.5 s of shrinking, so it is gone at about 0.8 s.
  delayTimer += dt;
  if (!youWonHiding_ && youWonContainer) {
    youWonHiding_ = true;
    engine::Ref<engine::GameObject> container(youWonContainer.get());
    engine::TweenScale(&youWonContainer->transform(), 0.0f, kYouWonDuration)
        .SetEase(engine::Ease::OutQuart)
        .SetDelay(kYouWonDelay)
        .OnComplete([container] {
          // Switches off the parent, which takes the shrunken container with it.
          engine::GameObject* c = container.get();
          if (!c) return;
          if (engine::Transform* parent = c->transform().parent()) parent->gameObject().SetActive(false);
        });
  }
  if (delayTimer > kCollapseDelay && panel) {
    Vector2 size = panel->sizeDelta();
    // Only the height shrinks; the width stays. At 60 frames per second 300 becomes 100, then
    // about 33.
    size.y = Mathf::Lerp(size.y, 0, kCollapseRate * smoothDt);
    panel->SetSizeDelta(size);
  }
}

}  // namespace game

/*
 * Drives a run through a set of static flags. Start clears the last run's state and fills the
 * tank, BeginGameplay makes the run live, GameOver records a win or a loss, and ContinueGame turns
 * an ended run live again. Update counts the time and refreshes cached upgrade values, and the
 * restart coroutines bank the level's coins before they reload the scene. Upgrades and
 * LevelsManager hold the lasting progress, which GameOver changes in a fixed order because the
 * level number itself moves on after a win.
 */
#include "game/run/game_manager.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/content/scene_manager.h"
#include "engine/core/input.h"
#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "game/ads/pm.h"
#include "game/audio/audio_car.h"
#include "game/audio/vibration.h"
#include "game/camera/smooth_follow.h"
#include "game/kit/kordex.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/upgrade_buttons.h"
#include "game/progression/upgrades.h"
#include "game/run/level_analytics.h"
#include "game/run/levels_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/game_panel.h"
#include "game/ui/panel_manager.h"
#include "game/ui/refill_panel.h"
#include "game/ui/settings_panel.h"
#include "game/util/time_format.h"
#include "game/vehicle/rear_wheel_drive.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<GameManager>("GameManager").Field("interval", &GameManager::interval);

// The event is registered along with the flags, since both are static and outlive any one
// GameManager.
const bool kReset = engine::StaticState::Register(GameManager::shared, GameManager::EventGameStarted);

constexpr float kRefreshSeconds = 2;      // cached torque and coin rate follow upgrades bought mid-run
constexpr float kRefillFuelAlways = 5;    // at or below this the tank counts as low whatever its size
constexpr float kRefillFuelShare = 0.2f;  // below this share ...
constexpr float kRefillFuelSmall = 10;    // ... and at or below this amount

}  // namespace

// The flag is recognised by its address, so callers must pass the member of shared itself and not
// a copy. Writing the value it already has emits nothing. A bool outside the table is still
// written, but a change to it logs an error instead of a trace entry.
void GameManager::SetFlag(bool& flag, bool value) {
  static const std::array<std::pair<const bool*, const char*>, 6> kFlags{
      {{&shared.GameStared, "GameStared"},
       {&shared.GameWin, "GameWin"},
       {&shared.GameLose, "GameLose"},
       {&shared.GameRefill, "GameRefill"},
       {&shared.GameRefillShowed, "GameRefillShowed"},
       {&shared.LastGameWon, "LastGameWon"}}};
  const bool changed = flag != value;
  flag = value;
  if (!changed) return;
  for (auto& [address, name] : kFlags) {
    if (address == &flag) {
      engine::Trace::Emit("state", {{"flag", name}, {"value", value}});
      return;
    }
  }
  engine::Log::Error("GameManager::SetFlag: not a run flag");
}

bool GameManager::OpenWorldChallenge() {
  return shared.openWorldChallenge.Get(engine::World::Current().prefs(), 0) != 0;
}

void GameManager::SetOpenWorldChallenge(bool value) {
  // Any nonzero value reads back as on. The shared copy is updated along with the store so that
  // the two agree without a reload.
  engine::World::Current().prefs().SetInt(kPrefsOpenWorldChallenge, value ? 5 : 0);
  shared.openWorldChallengeLocal = value;
}

int GameManager::WinningsCounter() {
  return engine::World::Current().prefs().GetInt(kPrefsWinningsCounter, 0);
}

void GameManager::SetWinningsCounter(int value) {
  engine::World::Current().prefs().SetInt(kPrefsWinningsCounter, value);
}

std::string GameManager::LevelStartEventName(int level) {
  if (level < 0 || level > 99) return {};
  // Levels 0 to 9 end in _start and 10 to 99 in _starts. Both forms are event names that get sent,
  // so making them alike would change the names reported.
  return level < 10 ? "level_0" + std::to_string(level) + "_start"
                    : "level_" + std::to_string(level) + "_starts";
}

std::string GameManager::LevelCompletedEventName(int level) {
  if (level < 0 || level > 99) return {};
  return (level < 10 ? "level_0" : "level_") + std::to_string(level) + "_completed";
}

void GameManager::SendLevelEvent(const char* name, int level) {
  Kordex::SendEvent(name, LevelAnalytics::Params(level));
}

// The coin rate comes from a static call and is refreshed even without an Upgrades instance; the
// torque needs the instance and otherwise keeps its last value.
void GameManager::RefreshUpgradeCache() {
  Upgrades::shared.calculateMoreCoins = Upgrades::MoreCoins();
  if (Upgrades* u = Upgrades::Ins()) {
    Upgrades::shared.calculateTorque = u->Torque();
  } else {
    engine::Log::Error("GameManager: no Upgrades in the scene; the run keeps its cached torque");
  }
}

void GameManager::Awake() {
  shared.openWorldChallengeLocal = OpenWorldChallenge();
  ins_ = this;
  SettingsPanel::ApplyStoredSettings();
}

void GameManager::Start() {
  engine::Application::SetTargetFrameRate(60);
  engine::Input::SetMultiTouchEnabled(false);
  // LastGameWon and GameRefillShowed are not cleared here but in BeginGameplay, so the result of
  // the previous run can still be read until the next one begins.
  SetFlag(shared.GameStared, false);
  SetFlag(shared.GameRefill, false);
  SetFlag(shared.GameWin, false);
  SetFlag(shared.GameLose, false);
  shared.timeFromStart = 0;
  // The level scene is already loaded beside this one, so the capacity includes its extra fuel.
  if (Upgrades* u = Upgrades::Ins()) {
    Upgrades::SetCurrentFuel(u->FuelMax());
  } else {
    engine::Log::Error("GameManager: no Upgrades in the scene; the tank is not filled");
  }
  PM::shared.isVideoWatched = false;
  if (PM* pm = PM::Ins()) pm->TryShowBanner();
}

void GameManager::BeginGameplay() {
  SetFlag(shared.GameRefill, false);
  SetFlag(shared.LastGameWon, false);
  RunEndReason::Set(LoseReason::None);
  // Listeners run before GameStared is set, so after a fresh Start RunLive is still false for
  // them.
  EventGameStarted.Invoke();
  SetFlag(shared.GameStared, true);
  SetFlag(shared.GameRefillShowed, false);
  if (AudioCar* car = AudioCar::Ins(); car && car->startEngine) car->startEngine->Play();

  const int level = Upgrades::Level();
  // Attempts count only replays of a level already won.
  if (LevelsManager::IsLevelCompleted(level)) LevelsManager::LevelAttemptsToWin(level, 1);
  SendLevelEvent(kEventLevelStart, level);
  if (const std::string perLevel = LevelStartEventName(level); !perLevel.empty()) Kordex::SendEvent(perLevel);

  const float engineLevel = static_cast<float>(Upgrades::EngineLevel());
  // Maps the level to [0, 1] on a scale that depends on the stage. In the next stage level 200
  // gives (200 - 100) / 200 = 0.5 and 100 or less gives 0; before it, level 75 gives 75 / 150 =
  // 0.5. The level is a float, so the division keeps its fraction.
  shared.engineLevelFactor = Upgrades::IsNextGameStage()
                                 ? engine::math::Mathf::Clamp01((engineLevel - 100) / 200)
                                 : engine::math::Mathf::Clamp01(engineLevel / 150);
  // Fills the cache at once; Update would otherwise refresh it only after its interval has passed.
  RefreshUpgradeCache();
  UpgradeButtons::shared.CurrentGoldenFrame = UpgradesEnum::NONE;
}

void GameManager::GameOver(bool win, LoseReason reason) {
  RunEndReason::Set(win ? LoseReason::None : reason);
  // The HUD stays up until the game over panel takes over from it.
  PanelManager::HidePanelsBut(kPanelGame);
  if (RefillPanel* offer = RefillPanel::OfUI()) offer->Hide();
  const bool tutorial = Tutorial::IsTutorial();
  const int level = Upgrades::Level();  // the level just played, before any advance
  if (win) {
    SetFlag(shared.LastGameWon, true);
    // A tutorial win completes no level and leaves the stored best progress alone. Otherwise the
    // best is set back to 0, so that the next level does not start with this one's mark.
    if (!tutorial) {
      LevelsManager::LevelCompleted(level);
      LevelsManager::SetCurrentBestProgress(0);
    }
    LogBestTime();
    SetFlag(shared.GameWin, true);
    if (AudioCar* car = AudioCar::Ins(); car && car->stopEngine) car->stopEngine->Play();
    SendLevelEvent(kEventLevelCompleted, level);
    if (const std::string perLevel = LevelCompletedEventName(level); !perLevel.empty())
      Kordex::SendEvent(perLevel);
    // Comes after the events and the completion record, which use the level just played. In the
    // open world challenge the level stays the same. The saturated add stops at the largest int
    // instead of overflowing.
    if (!tutorial && !OpenWorldChallenge()) Upgrades::SetLevel(engine::math::Mathf::AddSaturated(level, 1));
    PanelManager::ShowAlone(kPanelGameOver, 5);  // the camera orbits the truck first
    Vibration::PlaySlightLongVibe();
    SetWinningsCounter(engine::math::Mathf::AddSaturated(WinningsCounter(), 1));
    return;
  }
  SetFlag(shared.LastGameWon, false);
  engine::Log::Info("game over");
  if (AudioCar* car = AudioCar::Ins(); car && car->stopEngine) car->stopEngine->Play();
  SendLevelEvent(kEventLevelFailed, level);
  PanelManager::ShowAlone(kPanelGameOver, 1);
  SetFlag(shared.GameLose, true);
  if (!tutorial) {
    // Only a loss outside the tutorial can raise the best progress; a win has reset it above.
    RecordBestProgress(RearWheelDrive::shared.progress);
  }
}

void GameManager::LogBestTime() const {
  const ChallengeModeManager* challenge = ChallengeModeManager::Ins();
  const LevelsManager* levels = LevelsManager::Ins();
  // Both managers are needed for the text, so without either one nothing is logged.
  if (!challenge || !levels) return;
  engine::Log::Info("Best time: {}, your time: {}",
                    ChallengeModeManager::TimeToBeatText(challenge->GetTimeSec(levels->GetCurrLevel())),
                    TimeFormat::Format(shared.timeFromStart));
}

void GameManager::RecordBestProgress(float progress) {
  const float best = LevelsManager::CurrentBestProgress();
  const float reached = std::max(best, progress);
  // Only a strict gain is stored: with a best of 0.4, a run reaching 0.55 stores 0.55 and shows
  // the marker, while 0.4 again changes nothing. A NaN progress also ends here, because max then
  // returns best.
  if (!(best < reached)) return;
  LevelsManager::SetCurrentBestProgress(reached);
  if (LevelsManager* lm = LevelsManager::Ins()) lm->SetBestResultMarker(true);
}

// Puts the same run back in play: the time and GameRefillShowed keep their values. RunLive also
// needs GameRefill to be off, which this leaves as it is.
void GameManager::ContinueGame() {
  RunEndReason::Set(LoseReason::None);
  SetFlag(shared.GameLose, false);
  SetFlag(shared.GameWin, false);
  SetFlag(shared.GameStared, true);
  if (GamePanel* panel = GamePanel::Instance()) panel->ReOpen();
}

bool GameManager::RefillConditionsHold(const RefillState& s) {
  // With a tank of 40, 7 left is low (0.175 of the tank and not above 10), while 9 is not (0.225).
  // With a tank of 100, 15 left is under the share but above 10, so it is not low. The fuelMax
  // test avoids dividing by zero.
  const bool lowFuel = s.fuel <= kRefillFuelAlways ||
                       (s.fuelMax > 0 && s.fuel / s.fuelMax < kRefillFuelShare && s.fuel <= kRefillFuelSmall);
  return s.progress > s.threshold && !s.restartButtonUsed && s.levelLocal > 1 && lowFuel;
}

void GameManager::TryShowRefill() {
  if (shared.GameRefillShowed) return;
  RefillState s;
  s.progress = RearWheelDrive::shared.progress;
  s.threshold = RefillPanel::RefillThreshold();
  s.restartButtonUsed = GamePanel::shared.restartButtonUsed;
  s.levelLocal = Upgrades::shared.LevelLocal;
  s.fuel = Upgrades::CurrentFuel();
  // Without Upgrades fuelMax stays 0, and only the fixed limit can count the tank as low.
  if (Upgrades* u = Upgrades::Ins()) s.fuelMax = u->FuelMax();
  if (!RefillConditionsHold(s)) return;
  // Set only once the conditions hold, so earlier calls can keep asking. From then on no further
  // offer is made until BeginGameplay clears it.
  SetFlag(shared.GameRefillShowed, true);
  if (RefillPanel* offer = RefillPanel::OfUI()) offer->Show();
}

void GameManager::Update() {
  // Shadows reach half the target with the camera at its nearest and the full target at its
  // farthest: for 200, a normalized distance of 0.5 gives 150.
  if (SmoothFollow* cam = SmoothFollow::Ins())
    world().quality().shadowDistance = engine::math::Mathf::Lerp(
        shared.shadowDistanceTarget * 0.5f, shared.shadowDistanceTarget, cam->CameraDistanceNormalized2());
  const float dt = engine::Time::deltaTime();
  if (RunLive()) shared.timeFromStart += dt;
  // Unlike the clock above, the refresh goes on while the run is paused or over, because it tests
  // only GameStared.
  if (shared.GameStared) {
    interval += dt;
    if (interval > kRefreshSeconds) {
      interval = 0;
      RefreshUpgradeCache();
    }
  }
}

void GameManager::RestartGame(float delay) { StartCoroutine(RestartGameCoro(delay)); }

void GameManager::RestartGameAndOpenChallange(float delay) {
  StartCoroutine(RestartGameAndOpenChallangeCoro(delay));
}

engine::Task GameManager::RestartGameCoro(float delay) {
  co_await engine::WaitForSeconds{delay};
  BankCoinsAndReload();
}

engine::Task GameManager::RestartGameAndOpenChallangeCoro(float delay) {
  co_await engine::WaitForSeconds{delay};
  // Start does not clear this flag, so it is still set once the reloaded scene runs.
  shared.openOpenChallengePanel = true;
  BankCoinsAndReload();
}

// The level's coins reach the balance only here, before the scene is replaced. Zeroing them keeps
// a second call from banking them twice.
void GameManager::BankCoinsAndReload() {
  Upgrades::SetCoins(Upgrades::Coins() + Upgrades::shared.LevelCoins);
  Upgrades::shared.LevelCoins = 0;
  // A developer start from a level scene keeps reloading that level (it loads "Game" itself).
  engine::SceneManager::LoadScene(
      LevelsManager::shared.loadFromGame ? kMainScene : LevelsManager::shared.sceneToLoadName,
      engine::LoadSceneMode::Single);
}

}  // namespace game

#include "game/run/game_manager.h"
#include "game/ads/pm.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/content/scene_manager.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/math/mathf.h"
#include "game/audio/audio_car.h"
#include "game/audio/vibration.h"
#include "game/camera/smooth_follow.h"
#include "game/kit/kordex.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/upgrade_buttons.h"
#include "game/progression/upgrades.h"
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

const bool kReset = engine::StaticState::Register([] {
  GameManager::GameStared = false;
  GameManager::GameWin = false;
  GameManager::GameLose = false;
  GameManager::GameRefill = false;
  GameManager::GameRefillShowed = false;
  GameManager::LastGameWon = false;
  GameManager::timeFromStart = 0;
  GameManager::openOpenChallengePanel = false;
  GameManager::openWorldChallengeLocal = false;
  GameManager::engineLevelFactor = 0;
  GameManager::shadowDistanceTarget = 200;
  GameManager::EventGameStarted.Clear();
});

constexpr float kRefreshSeconds = 2;      // cached torque and coin rate follow upgrades bought mid-run
constexpr float kRefillFuelAlways = 5;    // at or below this the tank counts as low whatever its size
constexpr float kRefillFuelShare = 0.2f;  // below this share ...
constexpr float kRefillFuelSmall = 10;    // ... and at or below this amount

}  // namespace

void GameManager::SetFlag(bool& flag, bool value) {
  static const std::array<std::pair<const bool*, const char*>, 6> kFlags{
      {{&GameStared, "GameStared"},
       {&GameWin, "GameWin"},
       {&GameLose, "GameLose"},
       {&GameRefill, "GameRefill"},
       {&GameRefillShowed, "GameRefillShowed"},
       {&LastGameWon, "LastGameWon"}}};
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
  return engine::World::Current().prefs().GetInt(kPrefsOpenWorldChallenge, 0) != 0;
}

void GameManager::SetOpenWorldChallenge(bool value) {
  engine::World::Current().prefs().SetInt(kPrefsOpenWorldChallenge, value ? 5 : 0);
  openWorldChallengeLocal = value;
}

int GameManager::WinningsCounter() {
  return engine::World::Current().prefs().GetInt(kPrefsWinningsCounter, 0);
}

void GameManager::SetWinningsCounter(int value) {
  engine::World::Current().prefs().SetInt(kPrefsWinningsCounter, value);
}

std::string GameManager::LevelStartEventName(int level) {
  if (level < 0 || level > 99) return {};
  return level < 10 ? "level_0" + std::to_string(level) + "_start"
                    : "level_" + std::to_string(level) + "_starts";
}

std::string GameManager::LevelCompletedEventName(int level) {
  if (level < 0 || level > 99) return {};
  return (level < 10 ? "level_0" : "level_") + std::to_string(level) + "_completed";
}

void GameManager::SendLevelEvent(const char* name, int level) {
  const int attempt = LevelsManager::LevelAttemptsToWin(level, 0);
  Kordex::SendEvent(name, {{kParamLevelId, std::to_string(level)}, {kParamAttempt, std::to_string(attempt)}});
}

void GameManager::RefreshUpgradeCache() {
  Upgrades::calculateMoreCoins = Upgrades::MoreCoins();
  if (Upgrades* u = Upgrades::Ins()) {
    Upgrades::calculateTorque = u->Torque();
  } else {
    engine::Log::Error("GameManager: no Upgrades in the scene; the run keeps its cached torque");
  }
}

void GameManager::Awake() {
  openWorldChallengeLocal = OpenWorldChallenge();
  ins_ = this;
  SettingsPanel::SetQualityParameters();
}

void GameManager::Start() {
  engine::Application::SetTargetFrameRate(60);
  engine::Input::SetMultiTouchEnabled(false);
  SetFlag(GameStared, false);
  SetFlag(GameRefill, false);
  SetFlag(GameWin, false);
  SetFlag(GameLose, false);
  timeFromStart = 0;
  // The level scene is already loaded beside this one, so the capacity includes its extra fuel.
  if (Upgrades* u = Upgrades::Ins()) {
    Upgrades::SetCurrentFuel(u->FuelMax());
  } else {
    engine::Log::Error("GameManager: no Upgrades in the scene; the tank is not filled");
  }
  PM::isVideoWatched = false;
  if (PM* pm = PM::Ins()) pm->TryShowBanner();
}

void GameManager::BeginGameplay() {
  SetFlag(GameRefill, false);
  SetFlag(LastGameWon, false);
  RunEndReason::Set(LoseReason::None);
  EventGameStarted.Invoke();
  SetFlag(GameStared, true);
  SetFlag(GameRefillShowed, false);
  if (AudioCar* car = AudioCar::Ins(); car && car->startEngine) car->startEngine->Play();

  const int level = Upgrades::Level();
  // Attempts count only replays of a level already won.
  if (LevelsManager::IsLevelCompleted(level)) LevelsManager::LevelAttemptsToWin(level, 1);
  SendLevelEvent(kEventLevelStart, level);
  if (const std::string perLevel = LevelStartEventName(level); !perLevel.empty()) Kordex::SendEvent(perLevel);

  const float engineLevel = static_cast<float>(Upgrades::EngineLevel());
  engineLevelFactor = Upgrades::IsNextGameStage() ? engine::math::Mathf::Clamp01((engineLevel - 100) / 200)
                                                  : engine::math::Mathf::Clamp01(engineLevel / 150);
  RefreshUpgradeCache();
  UpgradeButtons::CurrentGoldenFrame = UpgradesEnum::NONE;
}

void GameManager::GameOver(bool win, LoseReason reason) {
  RunEndReason::Set(win ? LoseReason::None : reason);
  PanelManager::HidePanels();
  if (RefillPanel* offer = RefillPanel::OfUI()) offer->Hide();
  const bool tutorial = Tutorial::IsTutorial();
  const int level = Upgrades::Level();  // the level just played, before any advance
  if (win) {
    SetFlag(LastGameWon, true);
    if (!tutorial) {
      LevelsManager::LevelCompleted(level);
      LevelsManager::SetCurrentBestProgress(0);
    }
    LogBestTime();
    SetFlag(GameWin, true);
    if (AudioCar* car = AudioCar::Ins(); car && car->stopEngine) car->stopEngine->Play();
    SendLevelEvent(kEventLevelCompleted, level);
    if (const std::string perLevel = LevelCompletedEventName(level); !perLevel.empty())
      Kordex::SendEvent(perLevel);
    if (!tutorial && !OpenWorldChallenge()) Upgrades::SetLevel(level + 1);
    PanelManager::Show(kPanelGameOver, 5);  // the camera orbits the truck first
    Vibration::PlaySlightLongVibe();
    SetWinningsCounter(WinningsCounter() + 1);
    return;
  }
  SetFlag(LastGameWon, false);
  engine::Log::Info("game over");
  if (AudioCar* car = AudioCar::Ins(); car && car->stopEngine) car->stopEngine->Play();
  SendLevelEvent(kEventLevelFailed, level);
  PanelManager::Show(kPanelGameOver, 1);
  SetFlag(GameLose, true);
  if (!tutorial) {
    RecordBestProgress(RearWheelDrive::progress);
  }
}

void GameManager::LogBestTime() const {
  const ChallengeModeManager* challenge = ChallengeModeManager::Ins();
  const LevelsManager* levels = LevelsManager::Ins();
  if (!challenge || !levels) return;
  engine::Log::Info("Best time: {}, your time: {}",
                     TimeFormat::Format(challenge->GetTimeSec(levels->GetCurrLevel())),
                     TimeFormat::Format(timeFromStart));
}

void GameManager::RecordBestProgress(float progress) {
  const float best = LevelsManager::CurrentBestProgress();
  const float reached = std::max(best, progress);
  if (!(best < reached)) return;
  LevelsManager::SetCurrentBestProgress(reached);
  if (LevelsManager* lm = LevelsManager::Ins()) lm->SetBestResultMarker(true);
}

void GameManager::ContinueGame() {
  RunEndReason::Set(LoseReason::None);
  SetFlag(GameLose, false);
  SetFlag(GameWin, false);
  SetFlag(GameStared, true);
  if (GamePanel* panel = GamePanel::Instance()) panel->ReOpen();
}

bool GameManager::RefillConditionsHold(const RefillState& s) {
  const bool lowFuel = s.fuel <= kRefillFuelAlways ||
                       (s.fuelMax > 0 && s.fuel / s.fuelMax < kRefillFuelShare && s.fuel <= kRefillFuelSmall);
  return s.progress > s.threshold && !s.restartButtonUsed && s.levelLocal > 1 && lowFuel;
}

void GameManager::TryShowRefill() {
  if (GameRefillShowed) return;
  RefillState s;
  s.progress = RearWheelDrive::progress;
  s.threshold = PM::GetRemoteParameterFloat(kRemoteRefillThreshold, kRefillThresholdDefault);
  s.restartButtonUsed = GamePanel::restartButtonUsed;
  s.levelLocal = Upgrades::LevelLocal;
  s.fuel = Upgrades::CurrentFuel();
  if (Upgrades* u = Upgrades::Ins()) s.fuelMax = u->FuelMax();
  if (!RefillConditionsHold(s)) return;
  SetFlag(GameRefillShowed, true);
  if (RefillPanel* offer = RefillPanel::OfUI()) offer->Show();
}

void GameManager::Update() {
  if (SmoothFollow* cam = SmoothFollow::Ins())
    world().quality().shadowDistance = engine::math::Mathf::Lerp(shadowDistanceTarget * 0.5f, shadowDistanceTarget,
                                                                 cam->CameraDistanceNormalized2());
  const float dt = engine::Time::deltaTime();
  if (RunLive()) timeFromStart += dt;
  if (GameStared) {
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
  openOpenChallengePanel = true;
  BankCoinsAndReload();
}

void GameManager::BankCoinsAndReload() {
  Upgrades::SetCoins(Upgrades::Coins() + Upgrades::LevelCoins);
  Upgrades::LevelCoins = 0;
  // A developer start from a level scene keeps reloading that level (it loads "Game" itself).
  engine::SceneManager::LoadScene(LevelsManager::loadFromGame ? kMainScene : LevelsManager::sceneToLoadName,
                                  engine::LoadSceneMode::Single);
}

}  // namespace game

#pragma once
// The life of one run: start, end, continue after a refill, the refill offer and the reload for
// the next run. The run flags are class-wide so every system can read them each frame; they keep
// their values across scene reloads and are reset here when the main scene starts.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "engine/core/world.h"
#include "engine/store/pref_slot.h"
#include "game/run/lose_reason.h"
#include "game/ui/refill_panel.h"

namespace game {

class GameManager : public engine::Component {
 public:
  TORBAKK_COMPONENT(GameManager)

  // Store keys.
  static constexpr const char* kPrefsOpenWorldChallenge = "OpenWorldChallengeEnabled";
  static constexpr const char* kPrefsWinningsCounter = "WinningsCounter";
  // Analytics events and parameters; per-level names are built below.
  static constexpr const char* kEventLevelStart = "level_start";
  static constexpr const char* kEventLevelCompleted = "level_completed";
  static constexpr const char* kEventLevelFailed = "level_failed";
  // Panels.
  static constexpr const char* kPanelGameOver = "game over panel";
  static constexpr const char* kPanelGame = "game panel";
  static constexpr const char* kMainScene = "Game";

  // Run flags. Read them directly; write them through SetFlag so the run trace sees each change.
  // Class-wide state, reset for every new World.
  struct Shared {
    bool GameStared = false;
    bool GameWin = false;
    bool GameLose = false;
    bool GameRefill = false;  // paused while the refill video or a popup is up
    bool GameRefillShowed = false;
    bool LastGameWon = false;
    float timeFromStart = 0;  // s, counted only while the run is live
    bool openOpenChallengePanel = false;
    bool openWorldChallengeLocal = false;
    float engineLevelFactor = 0;       // engine upgrade level mapped to [0, 1]
    float shadowDistanceTarget = 200;  // m, set by the level scene
    engine::PrefSlot<int> openWorldChallenge{kPrefsOpenWorldChallenge};  // read by the HUD's widgets
  };
  static Shared shared;
  static inline engine::Event<> EventGameStarted;

  float interval = 0;  // s, accumulator of the cached upgrade refresh

  static GameManager* Ins() { return engine::InstanceOf(ins_); }

  // Writes one of the run flags above (GameStared, GameWin, GameLose, GameRefill,
  // GameRefillShowed, LastGameWon) and reports a change to the run trace.
  static void SetFlag(bool& flag, bool value);
  // Started and not won, lost or paused for a refill.
  static bool RunLive() {
    return shared.GameStared && !shared.GameWin && !shared.GameLose && !shared.GameRefill;
  }

  void BeginGameplay();
  // Callers check the run flags first; this does not, so a run ends once only by their care.
  // A loss may say why (the game over panel tells the player).
  void GameOver(bool win, LoseReason reason = LoseReason::None);
  void ContinueGame();
  void TryShowRefill();
  void RestartGame(float delay);
  void RestartGameAndOpenChallange(float delay);
  engine::Task RestartGameCoro(float delay);
  engine::Task RestartGameAndOpenChallangeCoro(float delay);

  static bool OpenWorldChallenge();
  static void SetOpenWorldChallenge(bool value);
  static int WinningsCounter();
  static void SetWinningsCounter(int value);

  // Inputs of the mid-run refill offer.
  struct RefillState {
    float progress = 0;  // road progress in [0, 1]
    float threshold = RefillPanel::kRefillThresholdDefault;
    bool restartButtonUsed = false;
    int levelLocal = 0;
    float fuel = 0;
    float fuelMax = 0;
  };
  // Past the threshold, no restart used, beyond level 1, and the tank low.
  static bool RefillConditionsHold(const RefillState& s);

  // A lost run's progress becomes the level's best when it beats it; the orange marker shows it.
  void RecordBestProgress(float progress);

  // Per-level events: "level_03_start", "level_10_starts", "level_03_completed",
  // "level_42_completed"; empty (nothing sent) from level 100 on.
  static std::string LevelStartEventName(int level);
  static std::string LevelCompletedEventName(int level);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void SendLevelEvent(const char* name, int level);
  // Diagnostic: the challenge time of the level against this run's time.
  void LogBestTime() const;
  void BankCoinsAndReload();
  static void RefreshUpgradeCache();

  static inline engine::Ref<GameManager> ins_;
};
inline GameManager::Shared GameManager::shared;

}  // namespace game

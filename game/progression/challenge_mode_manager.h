#pragma once
// Rules of the open world challenge: when the mode unlocks, each level's time to beat, the stored
// best times and the count of beaten records that unlocks the challenge truck.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "game/run/leves_parameters.h"

namespace game {

class ChallengeModeManager : public engine::Component {
 public:
  TORBAKK_COMPONENT(ChallengeModeManager)

  // Store keys; the level id is appended in decimal to the per-level ones.
  static constexpr const char* kPrefsWorldChallengeUnlocked = "WORLD_CHALLENGE_UNLOCKED";
  static constexpr const char* kPrefsAmountBeatenRecords = "Prefs_AmountBeatenRecords";
  static constexpr const char* kPrefsLevelIsTimeBeaten = "Level_Is_Time_Beaten_";
  static constexpr const char* kPrefsLevelBestTime = "Level_BestTime_";
  // Remote parameters and their in-code defaults.
  static constexpr const char* kRemoteLevelsToUnlock = "levels_to_unlock_world_challenge";
  static constexpr int kLevelsToUnlockDefault = 15;
  static constexpr const char* kRemoteRecordsToUnlockTruck = "records_to_unlock_challange_truck1";
  static constexpr int kRecordsToUnlockTruckDefault = 15;
  // Analytics.
  static constexpr const char* kEventTimeBeaten = "a_world_level_time_beaten";
  static constexpr const char* kParamId = "id";
  static constexpr const char* kParamNewBestTime = "newBestTime";
  static constexpr const char* kParamAmountBeatenRecords = "AmountBeatenRecords";

  static constexpr int kChallengeTruckId = 1000;
  static constexpr float kNoTime = 1800;  // s, time to beat without reference times
  static constexpr int kFlagSet = 5;

  static ChallengeModeManager* Ins() { return engine::InstanceOf(ins_); }

  void Awake() override;

  static bool OpenChallengeUnlocked();
  static int ToBeat();
  static int AmountBeatenRecords();
  static void SetAmountBeatenRecords(int value);

  // The catalogue's records in catalogue order; empty without a catalogue.
  const std::vector<LevesParameters>& LvlParams() const;
  // The first record with this id; a default record (no reference times) when there is none.
  LevesParameters FindLevel(int lvlID) const;
  std::vector<LevesParameters> GeWorldLevels(LevelType levelType) const;
  int GetLevelsAmount(LevelType levelType) const;
  int GetUnlockedLevelsAmount(LevelType levelType) const;
  bool IsTimeBeaten(const LevesParameters& lvl) const;
  float GetTimeSec(const LevesParameters& lvl) const;
  // A time to beat as shown: "mm:ss:ff", or "--:--:--" when there is none (kNoTime: no reference
  // times, or a beaten level whose best time is missing).
  static std::string TimeToBeatText(float seconds);
  // Offers a finished challenge run: level index and run time in seconds.
  void LevelCompleted(int lvl, float time);
  void TimeIsBeaten(const LevesParameters& lvl, float newBestTime);

 private:
  static inline engine::Ref<ChallengeModeManager> ins_;
};

}  // namespace game

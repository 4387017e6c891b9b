/*
 * Keeps the challenge progress in the store and derives the rest from it on demand. A finished run
 * enters at LevelCompleted, which picks the catalogue record and compares the run time with
 * GetTimeSec. A time that is no slower goes on to TimeIsBeaten, which counts the level once, may
 * unlock the challenge truck and saves the new best. The catalogue belongs to LevelsManager; when
 * that is absent it reads as an empty list.
 */
#include "game/progression/challenge_mode_manager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>

#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "game/ads/pm.h"
#include "game/kit/kordex.h"
#include "game/progression/trucks_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/levels_manager.h"
#include "game/util/time_format.h"

namespace game {
namespace {

engine::Prefs& Store() { return engine::World::Current().prefs(); }

std::string LevelKey(const char* prefix, int id) { return prefix + std::to_string(id); }

// Remote parameters are read on every use.
int LevelsToUnlock() {
  return PM::GetRemoteParameterInt(ChallengeModeManager::kRemoteLevelsToUnlock,
                                   ChallengeModeManager::kLevelsToUnlockDefault);
}
int RecordsToUnlockTruck() {
  return PM::GetRemoteParameterInt(ChallengeModeManager::kRemoteRecordsToUnlockTruck,
                                   ChallengeModeManager::kRecordsToUnlockTruckDefault);
}

const auto kReg = engine::ComponentType<ChallengeModeManager>("ChallengeModeManager");

}  // namespace

void ChallengeModeManager::Awake() { ins_ = this; }

bool ChallengeModeManager::OpenChallengeUnlocked() {
  // While a chosen level is played the saved normal-mode level decides.
  const int level = GameManager::OpenWorldChallenge() ? Upgrades::NormalModeLevel() : Upgrades::Level();
  // Either condition is enough: a non-zero stored flag keeps the mode open even when the level is
  // below the threshold.
  return level >= LevelsToUnlock() || Store().GetInt(kPrefsWorldChallengeUnlocked, 0) != 0;
}

// With 15 records required and 12 beaten this gives 3. With 20 beaten the difference of -5 is
// clamped to 0, the value at which TimeIsBeaten unlocks the truck.
int ChallengeModeManager::ToBeat() {
  // Both come from outside (remote value, store): subtract without overflowing.
  const long long left = static_cast<long long>(RecordsToUnlockTruck()) - AmountBeatenRecords();
  return static_cast<int>(std::clamp(left, 0LL, static_cast<long long>(INT_MAX)));
}

int ChallengeModeManager::AmountBeatenRecords() { return Store().GetInt(kPrefsAmountBeatenRecords, 0); }
void ChallengeModeManager::SetAmountBeatenRecords(int value) {
  Store().SetInt(kPrefsAmountBeatenRecords, value);
}

const std::vector<LevesParameters>& ChallengeModeManager::LvlParams() const {
  // Static because a reference to it is returned, so the empty list has to outlive the call.
  static const std::vector<LevesParameters> kNone;
  LevelsManager* lm = LevelsManager::Ins();
  return lm ? lm->levels : kNone;
}

LevesParameters ChallengeModeManager::FindLevel(int lvlID) const {
  const auto& levels = LvlParams();
  auto it =
      std::find_if(levels.begin(), levels.end(), [&](const LevesParameters& p) { return p.id == lvlID; });
  return it != levels.end() ? *it : LevesParameters{};
}

std::vector<LevesParameters> ChallengeModeManager::GeWorldLevels(LevelType levelType) const {
  std::vector<LevesParameters> out;
  for (const LevesParameters& p : LvlParams())
    if (p.type == levelType) out.push_back(p);
  return out;
}

int ChallengeModeManager::GetLevelsAmount(LevelType levelType) const {
  const auto& levels = LvlParams();
  return static_cast<int>(std::count_if(levels.begin(), levels.end(),
                                        [&](const LevesParameters& p) { return p.type == levelType; }));
}

int ChallengeModeManager::GetUnlockedLevelsAmount(LevelType levelType) const {
  const auto& levels = LvlParams();
  return static_cast<int>(std::count_if(levels.begin(), levels.end(), [&](const LevesParameters& p) {
    return p.type == levelType && IsTimeBeaten(p);
  }));
}

bool ChallengeModeManager::IsTimeBeaten(const LevesParameters& lvl) const {
  return Store().GetInt(LevelKey(kPrefsLevelIsTimeBeaten, lvl.id), 0) != 0;
}

// A beaten level answers with its saved best time. Otherwise the target is the mean of the
// reference times, found in the catalogue by id: 60, 70 and 80 s give 70. No reference times, or a
// mean of about zero, gives kNoTime, which a run of up to 1800 s still beats.
float ChallengeModeManager::GetTimeSec(const LevesParameters& lvl) const {
  if (IsTimeBeaten(lvl)) return Store().GetFloat(LevelKey(kPrefsLevelBestTime, lvl.id), kNoTime);
  const std::vector<float> times = FindLevel(lvl.id).bestTime;
  if (times.empty()) return kNoTime;
  const float mean = std::accumulate(times.begin(), times.end(), 0.0f) / static_cast<float>(times.size());
  return engine::math::Mathf::Approximately(mean, 0) ? kNoTime : mean;
}

std::string ChallengeModeManager::TimeToBeatText(float seconds) {
  return seconds >= kNoTime ? "--:--:--" : TimeFormat::Format(seconds);
}

void ChallengeModeManager::LevelCompleted(int lvl, float time) {
  const auto& levels = LvlParams();
  if (levels.empty()) {
    engine::Log::Error("ChallengeModeManager: no level catalogue; the run of level {} is not recorded", lvl);
    return;
  }
  const int n = static_cast<int>(levels.size());
  // Folds an index outside the catalogue back into it. The remainder of a negative number is
  // negative or zero in C++, hence the second step: with 10 records, 12 gives 2 and -1 gives (-1 +
  // 10) % 10 = 9.
  const LevesParameters& record = levels[static_cast<std::size_t>(((lvl % n) + n) % n)];
  // A tie passes as well; on a level already beaten it saves the same time again without raising
  // the record count.
  if (time <= GetTimeSec(record)) TimeIsBeaten(record, time);
}

void ChallengeModeManager::TimeIsBeaten(const LevesParameters& lvl, float newBestTime) {
  engine::Prefs& p = Store();
  const std::string beatenKey = LevelKey(kPrefsLevelIsTimeBeaten, lvl.id);
  // Each level counts as a record once, the first time its time falls.
  if (!p.HasKey(beatenKey)) {
    SetAmountBeatenRecords(engine::math::Mathf::AddSaturated(AmountBeatenRecords(), 1));
    // Sent after the count was raised, so the event carries the total that includes this record.
    Kordex::SendEvent(kEventTimeBeaten, {{kParamId, std::int32_t{lvl.id}},
                                         {kParamNewBestTime, newBestTime},
                                         {kParamAmountBeatenRecords, std::int32_t{AmountBeatenRecords()}}});
  }
  // Checked for each beaten time, not just a level's first, so a truck that fell due because the
  // remote threshold was lowered is unlocked by the next improvement.
  if (ToBeat() == 0) {
    TrucksManager::UnlockTruck(kChallengeTruckId);
  }
  engine::Log::Debug("ChallengeModeManager: level {} best time {}", lvl.id, TimeFormat::Format(newBestTime));
  // Must follow the HasKey test above: written earlier, the flag would make this level look
  // counted already. IsTimeBeaten accepts any non-zero value.
  p.SetInt(beatenKey, kFlagSet);
  p.SetFloat(LevelKey(kPrefsLevelBestTime, lvl.id), newBestTime);
}

}  // namespace game

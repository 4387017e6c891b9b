/*
 * Checks when challenge mode opens, which time a level must beat, and how beaten levels are
 * counted and reported. The fixture fills a small level catalogue and adds the manager; tests then
 * complete levels and read the results back from preferences and analytics. LevelCompleted takes a
 * position in the catalogue, while FindLevel and the preference keys use the record's id. A stored
 * beaten flag switches a level from its reference times to the player's own best time.
 */
#include "game/progression/challenge_mode_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/analytics.h"
#include "game/progression/upgrades.h"
#include "game/run/levels_manager.h"

namespace {

using game::ChallengeModeManager;
using game::LevelType;
using game::LevesParameters;
using game::Upgrades;

LevesParameters Record(int id, LevelType type, std::vector<float> times) {
  LevesParameters p;
  p.id = id;
  p.type = type;
  p.bestTime = std::move(times);
  return p;
}

// A catalogue whose ids differ from their positions, so lookups by id and by index can't be confused.
class ChallengeTest : public ::testing::Test {
 protected:
  engine::World world;
  ChallengeModeManager* cm = nullptr;

  void SetUp() override {
    game::LevelsManager::shared.loadFromLevel = true;
    auto* lm = engine::GameObject::Create("LevelsManager")->AddComponent<game::LevelsManager>();
    // Covers the shapes of reference times: 101 averages 70, 102 has none, 103 has only zeros and
    // 104 has a single value. Three of the levels are city and one is winter, which the world
    // counts below rely on.
    lm->levels = {Record(101, LevelType::city, {60, 70, 80}), Record(102, LevelType::winter, {}),
                  Record(103, LevelType::city, {0, 0}), Record(104, LevelType::city, {40})};
    cm = engine::GameObject::Create("ChallengeModeManager")->AddComponent<ChallengeModeManager>();
  }

  // Looks through both sent and withheld events, so the result doesn't depend on analytics
  // consent. Sent ones come first, so the order across the two lists is not by time.
  std::vector<engine::AnalyticsEvent> Events(const std::string& name) {
    auto& a = world.Get<engine::Analytics>();
    std::vector<engine::AnalyticsEvent> out;
    for (const auto* list : {&a.sent(), &a.withheld()})
      for (const auto& e : *list)
        if (e.name == name) out.push_back(e);
    return out;
  }
};

// Level 15 opens the mode, and any of the non-zero stored flags tried here does so by itself.
// Inside challenge mode the normal-mode level counts instead of the current one: level 30 with
// normal level 14 stays locked.
TEST_F(ChallengeTest, UnlockRule) {
  struct Case {
    bool inChallenge;
    int level;
    int normalModeLevel;
    int unlockedFlag;
    bool unlocked;
  };
  const std::vector<Case> cases{
      {false, 14, 0, 0, false}, {false, 15, 0, 0, true}, {true, 30, 14, 0, false},
      {true, 0, 15, 0, true},   {false, 0, 0, 5, true},  {false, 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    // A world of its own for each case keeps levels and flags stored by one case from deciding the
    // next.
    engine::World w;
    w.prefs().SetInt("OpenWorldChallengeEnabled", c.inChallenge ? 5 : 0);
    Upgrades::SetLevel(c.level);
    Upgrades::SetNormalModeLevel(c.normalModeLevel);
    w.prefs().SetInt("WORLD_CHALLENGE_UNLOCKED", c.unlockedFlag);
    EXPECT_EQ(ChallengeModeManager::OpenChallengeUnlocked(), c.unlocked)
        << c.inChallenge << " " << c.level << " " << c.normalModeLevel << " " << c.unlockedFlag;
  }
}

TEST_F(ChallengeTest, TimeToBeatIsTheMeanUntilBeaten) {
  EXPECT_EQ(ChallengeModeManager::Ins(), cm);
  // (60 + 70 + 80) / 3 = 70.
  EXPECT_FLOAT_EQ(cm->GetTimeSec(cm->FindLevel(101)), 70);
  EXPECT_FLOAT_EQ(cm->GetTimeSec(cm->FindLevel(102)), 1800);  // no reference times
  EXPECT_FLOAT_EQ(cm->GetTimeSec(cm->FindLevel(103)), 1800);  // all zeros
  // The reference times come from the catalogue record with the same id.
  EXPECT_FLOAT_EQ(cm->GetTimeSec(Record(104, LevelType::none, {1, 2})), 40);

  // Written by hand instead of through LevelCompleted, so only the reading side is tested here.
  world.prefs().SetInt("Level_Is_Time_Beaten_101", 5);
  world.prefs().SetFloat("Level_BestTime_101", 55.5f);
  EXPECT_TRUE(cm->IsTimeBeaten(cm->FindLevel(101)));
  EXPECT_FLOAT_EQ(cm->GetTimeSec(cm->FindLevel(101)), 55.5f);
  // The beaten flag is still set, so a missing best time gives the 1800 default and not the
  // reference mean of 70.
  world.prefs().DeleteKey("Level_BestTime_101");
  EXPECT_FLOAT_EQ(cm->GetTimeSec(cm->FindLevel(101)), 1800);
}

TEST_F(ChallengeTest, ARecordCountsOncePerLevel) {
  // Equalling the time is enough to beat it.
  cm->LevelCompleted(0, 70.0f);  // exactly the time to beat
  EXPECT_EQ(world.prefs().GetInt("Level_Is_Time_Beaten_101"), 5);
  EXPECT_FLOAT_EQ(world.prefs().GetFloat("Level_BestTime_101"), 70);
  EXPECT_EQ(ChallengeModeManager::AmountBeatenRecords(), 1);
  auto events = Events("a_world_level_time_beaten");
  ASSERT_EQ(events.size(), 1u);
  const auto& params = events[0].parameters;
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0].first, "id");
  // std::get throws when the variant holds another type, so this checks the parameter's type along
  // with its value.
  EXPECT_EQ(std::get<std::int32_t>(params[0].second), 101);
  EXPECT_EQ(params[1].first, "newBestTime");
  EXPECT_FLOAT_EQ(std::get<float>(params[1].second), 70);
  EXPECT_EQ(params[2].first, "AmountBeatenRecords");
  EXPECT_EQ(std::get<std::int32_t>(params[2].second), 1);

  // Now the own best time is the one to beat.
  cm->LevelCompleted(4, 70.01f);  // index 4 wraps to the first record
  // 70.01 is slower than the player's own 70, so the stored time must stay.
  EXPECT_FLOAT_EQ(world.prefs().GetFloat("Level_BestTime_101"), 70);
  cm->LevelCompleted(4, 64);
  EXPECT_FLOAT_EQ(world.prefs().GetFloat("Level_BestTime_101"), 64);
  // 64 improved the stored time, but level 101 was already beaten, so neither the count nor the
  // event repeats.
  EXPECT_EQ(ChallengeModeManager::AmountBeatenRecords(), 1);
  EXPECT_EQ(Events("a_world_level_time_beaten").size(), 1u);

  cm->LevelCompleted(3, 41);  // slower than 40
  EXPECT_FALSE(cm->IsTimeBeaten(cm->FindLevel(104)));
  cm->LevelCompleted(3, 39);
  EXPECT_EQ(ChallengeModeManager::AmountBeatenRecords(), 2);
}

TEST_F(ChallengeTest, RecordsStillNeededReachZeroAtTheThreshold) {
  EXPECT_EQ(ChallengeModeManager::ToBeat(), 15);
  // These ids need not exist in the catalogue; each is new, so each call is a first beat. After 14
  // of them 15 - 14 = 1 is still needed.
  for (int id = 1; id <= 14; ++id) cm->TimeIsBeaten(Record(id, LevelType::city, {}), 50);
  EXPECT_EQ(ChallengeModeManager::ToBeat(), 1);
  cm->TimeIsBeaten(Record(15, LevelType::city, {}), 50);
  EXPECT_EQ(ChallengeModeManager::AmountBeatenRecords(), 15);
  EXPECT_EQ(ChallengeModeManager::ToBeat(), 0);
  cm->TimeIsBeaten(Record(16, LevelType::city, {}), 50);
  EXPECT_EQ(ChallengeModeManager::ToBeat(), 0);  // never below 0
  // Reporting goes on past the threshold: 16 levels beaten, 16 events.
  EXPECT_EQ(Events("a_world_level_time_beaten").size(), 16u);
}

TEST_F(ChallengeTest, WorldsListAndCountTheirLevels) {
  auto city = cm->GeWorldLevels(LevelType::city);
  ASSERT_EQ(city.size(), 3u);
  EXPECT_EQ(city[0].id, 101);
  EXPECT_EQ(city[2].id, 104);
  EXPECT_EQ(cm->GetLevelsAmount(LevelType::city), 3);
  EXPECT_EQ(cm->GetLevelsAmount(LevelType::desert), 0);
  EXPECT_EQ(cm->GetUnlockedLevelsAmount(LevelType::city), 0);
  // The unlocked amount counts beaten levels of the given world, so 103 raises city and 102 raises
  // winter only.
  cm->TimeIsBeaten(cm->FindLevel(103), 20);
  cm->TimeIsBeaten(cm->FindLevel(102), 20);
  EXPECT_EQ(cm->GetUnlockedLevelsAmount(LevelType::city), 1);
  EXPECT_EQ(cm->GetUnlockedLevelsAmount(LevelType::winter), 1);
}

}  // namespace

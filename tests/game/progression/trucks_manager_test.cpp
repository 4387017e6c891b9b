/*
 * Checks how trucks unlock over time, how their timers are stored and shown, and how the selected
 * truck is kept. Two kinds of time matter: Later() moves the pinned wall clock, which decides
 * whether a timer is due, and Play() steps game time, which decides when timers are looked at. A
 * due truck therefore stays locked until a later check runs outside a run. Launch() reloads the
 * scene in the same world, so preferences survive as they would across a restart.
 */
#include "game/progression/trucks_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/content/scene_builder.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/wall_clock.h"
#include "game/run/game_manager.h"

using namespace game;
using namespace std::chrono;
using nlohmann::json;

namespace {

using Clock = TrucksManagerClock;

// Fuel and coin factors are the same for all trucks while the engine factor differs, so the engine
// value shows which record was picked.
json Truck(int id, float engine, bool challange, const std::string& icon) {
  return {{"id", id},         {"engine", engine},       {"fuel", 1.1},
          {"moreCoins", 1.2}, {"challange", challange}, {"vehicle", "Trucks/Truck" + std::to_string(id)},
          {"icons", icon}};
}

// Truck 1000 sits at position 4, so finding it by id can't be mistaken for finding it by index.
json GarageScene() {
  json trucks = {Truck(0, 1, false, "truck_0"), Truck(1, 1.2f, false, "truck_1"),
                 Truck(2, 1.4f, false, "truck_2"), Truck(3, 1.6f, false, "truck_3"),
                 Truck(1000, 2, true, "truck_challenge")};
  return {
      {"objects",
       {{{"name", "Managers"}, {"components", {{{"type", "TrucksManager"}, {"trucksParam1", trucks}}}}}}}};
}

class Garage : public ::testing::Test {
 protected:
  void SetUp() override {
    // UnlockEvents() reads only the sent list, so consent has to be given before anything is
    // reported.
    engine::Analytics::SetConsent(true);
    engine::WallClock::Pin(now);
    engine::SceneManager::RegisterScene("Garage", GarageScene());
  }

  // Loads (or reloads) the scene: a launch of the game at the current clock.
  TrucksManager& Launch() {
    engine::SceneManager::LoadScene("Garage");
    // A zero-length step uses up none of the half second before the next timer check.
    w.Step(0);
    return *TrucksManager::Ins();
  }
  // Wall-clock time passing (the game in the background or closed).
  void Later(system_clock::duration d) {
    now += d;
    engine::WallClock::Pin(now);
  }
  // Game time passing outside a run; one timer check per 0.5 s.
  void Play(double seconds) {
    // Two steps of 0.25 make one check, so Play(2) is eight steps and four checks. The small
    // tolerance keeps a rounding error in the argument from adding a step.
    for (double t = 0; t < seconds - 1e-9; t += 0.25) w.Step(0.25);
  }
  // A missing key reads as the far-future "no timer" moment instead of failing, so tests for
  // absence ask HasKey.
  Clock::time_point Stored(int id) {
    return TrucksManager::Prefs2DateTime("Prefs_TimeToUnlock" + std::to_string(id));
  }
  // Returns the ids in the order they were sent; the event carries the id as text. EXPECT is used
  // because gtest's ASSERT macros can't be used in a function that returns a value, and at(0)
  // throws on an empty list where indexing would be undefined.
  std::vector<std::string> UnlockEvents() {
    std::vector<std::string> ids;
    for (const auto& e : w.Get<engine::Analytics>().sent()) {
      if (e.name != "truck_unlocked") continue;
      EXPECT_EQ(e.parameters.size(), 1u);
      EXPECT_EQ(e.parameters.at(0).first, "id");
      ids.push_back(std::get<std::string>(e.parameters.at(0).second));
    }
    return ids;
  }
  std::vector<int> Ids(const std::vector<const TruckParam*>& list) {
    std::vector<int> out;
    for (const TruckParam* p : list) out.push_back(p->id);
    return out;
  }

  // The odd microseconds make lost precision visible when the moment is turned into 100 ns ticks.
  system_clock::time_point now = sys_days{2026y / December / 23} + 21h + 30min + 15s + 123456us;
  engine::World w;
};

// Each ordinary truck's timer is its id times 16 hours. Truck 0 opens without a timer or an event,
// and the amount reads 1 although no count is stored yet. The challenge truck gets no timer.
TEST_F(Garage, FirstLaunchUnlocksTruckZeroAndFixesTimersAt16_32_48Hours) {
  TrucksManager& tm = Launch();
  const Clock::time_point launch = Clock::FromSystem(now);
  EXPECT_TRUE(TrucksManager::IsUnlocked(0));
  EXPECT_EQ(w.prefs().GetInt("PREFS_VEHICLE_UNLOCKED_0"), 5);
  EXPECT_EQ(tm.UnlockedCarsAmount(), 1);
  EXPECT_FALSE(w.prefs().HasKey("Prefs_UnlockedCarsAmount"));
  EXPECT_FALSE(w.prefs().HasKey("Prefs_TimeToUnlock0"));
  EXPECT_EQ(Stored(1) - launch, 16h);
  EXPECT_EQ(Stored(2) - launch, 32h);
  EXPECT_EQ(Stored(3) - launch, 48h);
  EXPECT_FALSE(w.prefs().HasKey("Prefs_TimeToUnlock1000"));
  EXPECT_TRUE(UnlockEvents().empty());
  EXPECT_TRUE(tm.IsTimeLockedCar());
  EXPECT_EQ(tm.TimeToUnlockFirstCar(), 16h);

  // A later launch keeps the first launch's moments.
  Later(5h);
  Launch();
  // Had the relaunch restarted the timers, truck 1 would now be due at 5h + 16h = 21h.
  EXPECT_EQ(Stored(1) - launch, 16h);
  EXPECT_EQ(Stored(3) - launch, 48h);
}

TEST_F(Garage, OfflineTimeUnlocksEveryDueTruckAtTheNextCheck) {
  struct Case {
    hours offline;
    std::vector<std::string> events;
    int amount;
    int unlockedTruckID;
  };
  // Timers fall due at 16, 32 and 48 hours, so 33 hours offline opens trucks 1 and 2 together.
  // They are reported in ascending order, and unlockedTruckID keeps the last one.
  const Case cases[] = {
      {15h, {}, 1, 0},
      {20h, {"1"}, 2, 1},
      {33h, {"1", "2"}, 3, 2},
      {50h, {"1", "2", "3"}, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offline.count());
    // A separate world gives each case empty preferences, so the fixture's setup has to be
    // repeated for it.
    engine::World fresh;
    engine::Analytics::SetConsent(true);
    engine::WallClock::Pin(now);
    engine::SceneManager::RegisterScene("Garage", GarageScene());
    engine::SceneManager::LoadScene("Garage");
    fresh.Step(0);
    // Moves only the pinned clock and not the fixture's now, so the next case can pin the same
    // launch moment again.
    engine::WallClock::Advance(duration<double>(c.offline).count());
    engine::SceneManager::LoadScene("Garage");
    fresh.Step(0);
    TrucksManager& tm = *TrucksManager::Ins();
    for (int i = 0; i < 4; ++i) fresh.Step(0.25);
    // Later checks find nothing more to do.
    std::vector<std::string> events;
    for (const auto& e : fresh.Get<engine::Analytics>().sent())
      if (e.name == "truck_unlocked") events.push_back(std::get<std::string>(e.parameters.at(0).second));
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(tm.UnlockedCarsAmount(), c.amount);
    EXPECT_EQ(tm.unlockedTruckID, c.unlockedTruckID);
    // Four means truck 0 plus the three timed trucks, after which no timer is left.
    EXPECT_EQ(tm.IsTimeLockedCar(), c.amount < 4);
  }
}

TEST_F(Garage, TimerChecksActEveryHalfSecondAndWaitForTheRunToEnd) {
  TrucksManager& tm = Launch();
  // One second past truck 1's timer. That same second is missing from truck 2's remaining time
  // below: 32h - (16h + 1s) = 16h - 1s.
  Later(16h + 1s);
  GameManager::SetFlag(GameManager::shared.GameStared, true);
  Play(2);
  EXPECT_FALSE(TrucksManager::IsUnlocked(1));

  GameManager::SetFlag(GameManager::shared.GameStared, false);
  // A quarter second is only half a check interval, so the end of the run alone unlocks nothing;
  // the second step completes the interval.
  w.Step(0.25);
  EXPECT_FALSE(TrucksManager::IsUnlocked(1));
  w.Step(0.25);
  EXPECT_TRUE(TrucksManager::IsUnlocked(1));
  EXPECT_EQ(tm.UnlockedCarsAmount(), 2);
  EXPECT_EQ(tm.TimeToUnlockFirstCar(), 16h - 1s);  // truck 2 is next

  Later(100h);
  Play(1);
  EXPECT_EQ(tm.UnlockedCarsAmount(), 4);
  EXPECT_FALSE(tm.IsTimeLockedCar());
  // With no timed truck left, this large fixed value comes back in place of a real remaining time.
  EXPECT_EQ(tm.TimeToUnlockFirstCar(), 100000s);
  Play(2);
  EXPECT_EQ(UnlockEvents(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(Garage, StoredMomentIsTheUtcBinaryAsDecimalText) {
  Launch();
  struct Case {
    Clock::duration ticks;
    const char* text;
  };
  // The stored number is the tick count with bit 62 set. Zero ticks give exactly 2^62 =
  // 4611686018427387904, and the other texts are that plus their ticks.
  const Case cases[] = {
      {Clock::duration{0}, "4611686018427387904"},
      {Clock::kUnixEpoch, "5233041986427387904"},
      // 100 ns precision survives, which a float could not hold.
      {Clock::duration{639336582151234567}, "5251022600578622471"},
  };
  for (const Case& c : cases) {
    TrucksManager::DateTime2Prefs(Clock::time_point(c.ticks), "Moment");
    const std::string text = w.prefs().GetString("Moment", "");
    EXPECT_EQ(text, c.text);
    const std::int64_t binary = std::stoll(text);
    EXPECT_NE(binary & (std::int64_t{1} << 62), 0);
    EXPECT_GE(binary, 0);  // bit 63 clear
    EXPECT_EQ(TrucksManager::Prefs2DateTime("Moment").time_since_epoch(), c.ticks);
  }
  EXPECT_EQ(Clock::FromSystem(sys_days{1970y / January / 1}).time_since_epoch(), Clock::kUnixEpoch);
  // Ends in 0 because the fixture's time holds whole microseconds, each of them ten ticks.
  EXPECT_EQ(Clock::FromSystem(now).time_since_epoch().count(), 639336582151234560);

  // Missing or unreadable text reads as "no timer", 3000-01-01.
  EXPECT_EQ(TrucksManager::Prefs2DateTime("Absent").time_since_epoch().count(), 946392768000000000);
  // Trailing letters, a negative number and one too large for 64 bits must all give the fallback
  // and not throw.
  for (const char* bad : {"", "12ab", "-4611686018427387904", "99999999999999999999"}) {
    w.prefs().SetString("Bad", bad);
    EXPECT_EQ(TrucksManager::Prefs2DateTime("Bad"), TrucksManager::NoTimer()) << bad;
  }
}

// Unreadable text counts as no timer, so launch writes a new one with truck 2's full 2 * 16h,
// counted from this launch.
TEST_F(Garage, CorruptTimerIsReplacedAtLaunch) {
  w.prefs().SetString("Prefs_TimeToUnlock2", "garbage");
  Launch();
  EXPECT_EQ(Stored(2) - Clock::FromSystem(now), 32h);
}

TEST_F(Garage, TimeToUnlockTextSwitchesToDaysAbove24TotalHours) {
  TrucksManager& tm = Launch();
  struct Case {
    Clock::duration left;
    const char* text;
  };
  // Above 24 hours a days field is put in front: 30h is 1 day and 6 hours, "01:06:00:00".
  // Fractions of a second are dropped, and days may take more than two digits, as in 2400h = 100
  // days.
  const Case cases[] = {
      {5h + 3min + 9s, "05:03:09"},
      {30h, "01:06:00:00"},
      {5h + 3min + 9s + 999ms, "05:03:09"},
      {0s, "00:00:00"},
      {24h, "00:00:00"},  // at 24 total hours the short form shows only the hours field
      {24h + 1s, "01:00:00:01"},
      {47h + 59min + 59s, "01:23:59:59"},
      {2400h, "100:00:00:00"},
      {-(5h + 3min + 9s), "05:03:09"},  // overdue: no sign
  };
  const Clock::time_point t = Clock::FromSystem(now);
  for (const Case& c : cases) {
    // Overwrites the timer directly. No step runs inside the loop, so no check can unlock the
    // truck in the zero and overdue cases before the text is read.
    TrucksManager::DateTime2Prefs(t + c.left, "Prefs_TimeToUnlock1");
    EXPECT_EQ(tm.GetTimeToUnlock(1), c.text) << c.left.count();
  }
}

// An event is sent only when a truck goes from locked to unlocked, so the second call for 1000
// adds none. Truck 2 already reads as unlocked through its flag of 1; unlocking it rewrites the
// flag to 5 but reports nothing.
TEST_F(Garage, UnlockTruckReportsOnlyRealUnlocksOfTrucksOtherThanZero) {
  Launch();
  TrucksManager::UnlockTruck(0);
  TrucksManager::UnlockTruck(1000);
  TrucksManager::UnlockTruck(1000);
  w.prefs().SetInt("PREFS_VEHICLE_UNLOCKED_2", 1);  // any non-zero flag reads as unlocked
  EXPECT_TRUE(TrucksManager::IsUnlocked(2));
  TrucksManager::UnlockTruck(2);
  EXPECT_EQ(w.prefs().GetInt("PREFS_VEHICLE_UNLOCKED_2"), 5);
  EXPECT_EQ(UnlockEvents(), (std::vector<std::string>{"1000"}));
}

// The count is stored before the first launch, so truck 1 opens straight away and never gets a
// timer. Unlike truck 0, it is reported.
TEST_F(Garage, StoredCountAboveOneUnlocksTruckOneAtLaunch) {
  w.prefs().SetInt("Prefs_UnlockedCarsAmount", 2);
  Launch();
  EXPECT_TRUE(TrucksManager::IsUnlocked(1));
  EXPECT_FALSE(w.prefs().HasKey("Prefs_TimeToUnlock1"));
  EXPECT_EQ(UnlockEvents(), (std::vector<std::string>{"1"}));
}

TEST_F(Garage, LockedTrucksSkipChallengeAndUnlockedTrucks) {
  TrucksManager& tm = Launch();
  EXPECT_EQ(Ids(tm.LockedTrucks()), (std::vector<int>{1, 2, 3}));
  TrucksManager::UnlockTruck(2);
  EXPECT_EQ(Ids(tm.LockedTrucks()), (std::vector<int>{1, 3}));
  // The list stays the same because the challenge truck was left out while locked too.
  TrucksManager::UnlockTruck(1000);
  EXPECT_EQ(Ids(tm.LockedTrucks()), (std::vector<int>{1, 3}));
}

// Finds the first record that is not a challenge and returns the id of the record after it, even
// if that one is a challenge truck. With {10, 11, 12} the ordinary one is at index 2, so the next
// index wraps to 0 and gives 10.
TEST_F(Garage, NextNoChallangeVehiclIDFollowsTheFirstOrdinaryTruckCyclically) {
  TrucksManager& tm = Launch();
  struct Case {
    std::vector<std::pair<int, bool>> trucks;  // id, challange
    int next;
  };
  const Case cases[] = {
      {{{0, false}, {1, false}, {2, false}}, 1},
      {{{1000, true}, {0, false}, {1, false}}, 1},
      {{{10, true}, {11, true}, {12, false}}, 10},  // wraps around
      {{{7, true}, {8, true}}, 7},                  // none ordinary: the first record
      {{{5, false}}, 5},
  };
  for (const Case& c : cases) {
    // Replaces the live manager's records; no step or reload follows, so the garage's own list
    // isn't needed again.
    tm.trucksParam1.clear();
    for (auto [id, ch] : c.trucks) {
      TruckParam p;
      p.id = id;
      p.challange = ch;
      tm.trucksParam1.push_back(p);
    }
    EXPECT_EQ(tm.NextNoChallangeVehiclID(), c.next);
  }
}

TEST_F(Garage, SelectionPersistsAndPicksTheRecord) {
  TrucksManager& tm = Launch();
  ASSERT_NE(tm.CurrTruckParam(), nullptr);
  EXPECT_EQ(tm.CurrTruckParam()->id, 0);

  // Selecting writes both the preference and the shared value; the relaunch below must get the
  // same id back from storage.
  tm.SetCurrentVehicleID(2);
  EXPECT_EQ(w.prefs().GetInt("PREFS_CURRENT_VEHICLE"), 2);
  EXPECT_EQ(TrucksManager::shared.currentVehicleID, 2);
  ASSERT_NE(tm.CurrTruckParam(), nullptr);
  EXPECT_FLOAT_EQ(tm.CurrTruckParam()->engine, 1.4f);
  EXPECT_EQ(tm.GetCurrVehiclePref().path, "Trucks/Truck2");

  TrucksManager& again = Launch();
  EXPECT_EQ(TrucksManager::shared.currentVehicleID, 2);
  EXPECT_EQ(again.CurrentVehicleID(), 2);
  EXPECT_EQ(again.CurrTruckParam()->id, 2);
  EXPECT_EQ(again.VehicleIcon(1000), "truck_challenge");
  EXPECT_EQ(again.GetTruckParams(1000)->vehicle.path, "Trucks/Truck1000");

  // A selection that names no truck drives truck 0 and is kept as stored.
  again.SetCurrentVehicleID(77);
  ASSERT_NE(again.CurrTruckParam(), nullptr);
  EXPECT_EQ(again.CurrTruckParam()->id, 0);
  EXPECT_EQ(again.GetCurrVehiclePref().path, "Trucks/Truck0");
  // The fallback to truck 0 applies to reading only; the stored id is not corrected.
  EXPECT_EQ(w.prefs().GetInt("PREFS_CURRENT_VEHICLE"), 77);
}

TEST(TruckParamRecord, ConstructorSetsFactorsAndSceneErrorsNameThePlace) {
  const TruckParam p(1.5f, 1.25f, 2);
  EXPECT_EQ(p.id, 0);
  EXPECT_FLOAT_EQ(p.engine, 1.5f);
  EXPECT_FLOAT_EQ(p.fuel, 1.25f);
  EXPECT_FLOAT_EQ(p.moreCoins, 2);
  EXPECT_FALSE(p.challange);

  engine::World w;
  json scene = GarageScene();
  // A misspelt key in the second truck record, index 1. The error has to name the file, the path
  // to the record and the key, so that a content mistake can be found from the message alone.
  scene["objects"][0]["components"][0]["trucksParam1"][1]["fuell"] = 2;
  try {
    engine::SceneBuilder(w).BuildScene(scene, "Game.json");
    // Reached only if loading throws nothing; without it the test would pass with no error raised.
    FAIL() << "expected a load error";
  } catch (const engine::ContentError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("Game.json"), std::string::npos) << what;
    EXPECT_NE(what.find("trucksParam1[1]"), std::string::npos) << what;
    EXPECT_NE(what.find("fuell"), std::string::npos) << what;
  }
}

}  // namespace

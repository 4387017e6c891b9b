/*
 * Checks which reminders are scheduled or cancelled when the application pauses, resumes or quits,
 * using fake platform services and a pinned wall clock. SetUp loads a scene with the truck garage
 * beside the notification manager, because the second reminder depends on the time left on a truck
 * timer. Expected notifications are built from the fixture's current time, so they have to be
 * built after the last Later() that precedes the pause. In the fake, scheduled() keeps the whole
 * history while pending() holds what is still due.
 */
#include "game/notifications/local_notification_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/platform/fake_notifications.h"
#include "engine/platform/platform.h"
#include "engine/platform/wall_clock.h"
#include "game/progression/trucks_manager.h"

using namespace game;
using namespace std::chrono;
using engine::ScheduledNotification;
using engine::WallClock;
using nlohmann::json;

namespace {

json Truck(int id, bool challange) {
  return {{"id", id}, {"challange", challange}, {"vehicle", "Trucks/Truck" + std::to_string(id)}};
}

class Reminders : public ::testing::Test {
 protected:
  // The clock is pinned before the scene loads because the truck timers count from launch: truck 1
  // comes due 16 hours later, and the delays expected in the tests are measured from that.
  void SetUp() override {
    engine::Platform::UseFakes();
    WallClock::Pin(now);
    // Truck 0 is open from launch and the challenge truck 1000 gets no timer, which leaves trucks
    // 1 to 3 as the timed ones.
    json garage = {{"type", "TrucksManager"},
                   {"trucksParam1",
                    {Truck(0, false), Truck(1, false), Truck(2, false), Truck(3, false), Truck(1000, true)}}};
    engine::SceneManager::RegisterScene(
        "Game",
        {{"objects",
          {{{"name", "Managers"}, {"components", {garage, {{"type", "LocalNotificationManager"}}}}}}}});
    engine::SceneManager::LoadScene("Game");
    w.Step(0);
  }
  // Moves the fixture's time and the pinned clock together; if they drifted apart, At() would no
  // longer match the scheduled times.
  void Later(system_clock::duration d) {
    now += d;
    WallClock::Pin(now);
  }
  engine::FakeNotifications& fake() { return *engine::Platform::Current().fakeNotifications(); }
  std::int64_t At(system_clock::duration fromNow) { return WallClock::ToUnixSeconds(now + fromNow); }
  ScheduledNotification PlayAgain() {
    return {"_notification_01", "Torbakk!",
            "Don't you wanna crash something today? It's time to hit the road... And everything on it!",
            "icon_1", At(16h)};
  }
  // The delay is a parameter because this reminder follows the next truck timer, whereas the
  // play-again one comes 16 hours after the pause.
  ScheduledNotification NewCar(system_clock::duration fromNow) {
    return {"_notification_02", "Torbakk!", "NEW CAR UNLOCKED. Check it out!", "icon_1", At(fromNow)};
  }

  system_clock::time_point now = sys_days{2026y / December / 23} + 9h;
  engine::World w;
};

TEST_F(Reminders, BackgroundSchedulesBothWhileATruckWaitsAndResumeCancelsThem) {
  Later(15h + 30min);  // truck 1 unlocks in 30 minutes
  w.SetApplicationPaused(true);
  const std::vector<ScheduledNotification> expected{PlayAgain(), NewCar(30min)};
  EXPECT_EQ(fake().scheduled(), expected);
  EXPECT_EQ(fake().pending(), expected);
  // The two channels differ only in id, which equals the id of the notification each one carries.
  const std::vector<engine::NotificationChannel> channels{
      {"_notification_01", "Default Channel", engine::NotificationImportance::High, "Generic notifications"},
      {"_notification_02", "Default Channel", engine::NotificationImportance::High, "Generic notifications"}};
  EXPECT_EQ(fake().channels(), channels);

  w.SetApplicationPaused(false);
  // The count is 1 after a pause and a resume, so the pause itself cancelled nothing.
  EXPECT_EQ(fake().cancelAllCount(), 1);
  EXPECT_TRUE(fake().pending().empty());
}

TEST_F(Reminders, OnlyThePlayAgainReminderOnceEveryTimedTruckIsUnlocked) {
  // Stops before truck 1000: it stays locked here, and a locked challenge truck must not bring a
  // new-car reminder.
  for (int id = 1; id < 4; ++id) TrucksManager::UnlockTruck(id);
  w.SetApplicationPaused(true);
  EXPECT_EQ(fake().scheduled(), (std::vector<ScheduledNotification>{PlayAgain()}));
  ASSERT_EQ(fake().channels().size(), 1u);
  EXPECT_EQ(fake().channels()[0].id, "_notification_01");
}

// Pauses twice with no resume between. Four notifications are scheduled in total, but equal ids
// replace each other, so two stay pending. An hour after launch 16h - 1h = 15h remain for truck 1.
TEST_F(Reminders, RepeatedBackgroundReplacesThePairUnderTheSameIds) {
  LocalNotificationManager& m = *w.FindObjectOfType<LocalNotificationManager>();
  m.OnApplicationPause(true);
  Later(1h);
  m.OnApplicationPause(true);
  EXPECT_EQ(fake().scheduled().size(), 4u);
  EXPECT_EQ(fake().pending(), (std::vector<ScheduledNotification>{PlayAgain(), NewCar(15h)}));
  m.OnApplicationPause(false);
  EXPECT_TRUE(fake().pending().empty());
}

// No resume happens, so the single cancel comes from quitting. It has to run before the
// scheduling, or the new pair would be wiped as well; 16h - 2h leaves 14h for truck 1.
TEST_F(Reminders, QuitCancelsEverythingThenSchedulesAFreshPair) {
  w.SetApplicationPaused(true);
  Later(2h);
  w.Quit();
  EXPECT_EQ(fake().cancelAllCount(), 1);
  EXPECT_EQ(fake().pending(), (std::vector<ScheduledNotification>{PlayAgain(), NewCar(14h)}));
}

}  // namespace

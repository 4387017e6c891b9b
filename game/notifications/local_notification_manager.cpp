/*
 * Schedules the reminders with the platform's notification service on pause and on quit, and
 * cancels them on resume. Both paths meet in SendNotification, which registers a channel before
 * scheduling on it. The play-again reminder is set on each pass, the truck reminder only while
 * TrucksManager reports a locked timed truck.
 */
#include "game/notifications/local_notification_manager.h"

#include <algorithm>
#include <chrono>

#include "engine/log/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/wall_clock.h"
#include "game/progression/trucks_manager.h"

namespace game {

namespace {
// 366 days, far inside the roughly 292 years that a signed 64-bit count of nanoseconds can span on
// each side of its epoch.
constexpr std::chrono::hours kMaxReminderAhead{24 * 366};
const auto kReg = engine::ComponentType<LocalNotificationManager>("LocalNotificationManager");
}  // namespace

void LocalNotificationManager::CreateNotificationChannel(const std::string& channelId) {
  androidNotificationChannel.id = channelId;
  androidNotificationChannel.name = kChannelName;
  androidNotificationChannel.importance = engine::NotificationImportance::High;
  androidNotificationChannel.description = kChannelDescription;
  const engine::NotificationChannel& c = androidNotificationChannel;
  engine::Platform::Current().notifications().RegisterChannel(c.id, c.name, c.importance, c.description);
}

void LocalNotificationManager::SendNotification() {
  engine::Notifications& notifications = engine::Platform::Current().notifications();
  const engine::WallClock::TimePoint now = engine::WallClock::NowUtc();

  CreateNotificationChannel(kChannelPlayAgain);
  notifications.Schedule(kChannelPlayAgain, kTitle, kTextPlayAgain, kSmallIcon, now + kPlayAgainDelay);

  // The play-again reminder is already scheduled at this point, so a scene without a garage loses
  // only the truck reminder.
  TrucksManager* garage = TrucksManager::Ins();
  if (!garage) {
    engine::Log::Error(
        "LocalNotificationManager: no TrucksManager in the loaded scenes; no new-truck reminder");
    return;
  }
  if (!garage->IsTimeLockedCar()) return;
  CreateNotificationChannel(kChannelNewCar);
  // A stored moment centuries away would overflow the clock's nanoseconds; no reminder is
  // worth more than a year ahead.
  const auto span = std::clamp(garage->TimeToUnlockFirstCar(), TrucksManager::TimeSpan::zero(),
                               std::chrono::duration_cast<TrucksManager::TimeSpan>(kMaxReminderAhead));
  // A truck whose moment has passed but which is not unlocked yet gives a negative span; the clamp
  // has made it zero, so its reminder is due at once.
  const auto untilUnlock = std::chrono::duration_cast<engine::WallClock::TimePoint::duration>(span);
  notifications.Schedule(kChannelNewCar, kTitle, kTextNewCar, kSmallIcon, now + untilUnlock);
}

void LocalNotificationManager::OnApplicationPause(bool pause) {
  if (pause)
    SendNotification();
  else
    engine::Platform::Current().notifications().CancelAll();
}

void LocalNotificationManager::OnApplicationQuit() {
  // Drops what an earlier pause scheduled, so that only the reminders computed now remain.
  engine::Platform::Current().notifications().CancelAll();
  SendNotification();
}

}  // namespace game

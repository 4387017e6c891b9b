/*
 * Keeps notifications in memory for inspection and takes the current time only from Tick's
 * argument. Schedule feeds both the pending schedule and a call log, and Tick moves what is due
 * into a second log.
 */
#pragma once
// Records channels, schedules and cancels; due notifications move to shown().
#include "engine/platform/notification_schedule.h"
#include "engine/platform/notifications.h"

namespace engine {

class FakeNotifications : public Notifications {
 public:
  void RegisterChannel(const std::string& id, const std::string& name, NotificationImportance importance,
                       const std::string& description) override;
  void Schedule(const std::string& id, const std::string& title, const std::string& text,
                const std::string& smallIcon, WallClock::TimePoint fireTimeUtc) override;
  void CancelAll() override;
  void Tick(WallClock::TimePoint now) override;

  const std::vector<NotificationChannel>& channels() const override { return schedule_.channels; }
  const std::vector<ScheduledNotification>& pending() const override { return schedule_.pending(); }
  // Every Schedule call in order, and the notifications that came due.
  const std::vector<ScheduledNotification>& scheduled() const { return scheduled_; }
  // A later Tick may reallocate the vector, so element pointers and iterators do not last across
  // it.
  const std::vector<ScheduledNotification>& shown() const { return shown_; }
  int cancelAllCount() const { return cancelAll_; }

 private:
  NotificationSchedule schedule_;
  // Never trimmed, so it also holds notifications since cancelled or shown.
  std::vector<ScheduledNotification> scheduled_;
  std::vector<ScheduledNotification> shown_;
  // Counts calls, even those that found nothing pending.
  int cancelAll_ = 0;
};

}  // namespace engine

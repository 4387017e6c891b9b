#pragma once
// Keeps the schedule in <data folder>/notifications.json (so reminders survive the game being
// closed) and shows due ones through notify-send when the desktop has it. Without a data
// folder the schedule lives in memory only.
#include <string>

#include "engine/platform/notification_schedule.h"
#include "engine/platform/notifications.h"

namespace engine {

class DesktopNotifications : public Notifications {
 public:
  explicit DesktopNotifications(std::string dataDir);

  void RegisterChannel(const std::string& id, const std::string& name, NotificationImportance importance,
                       const std::string& description) override;
  void Schedule(const std::string& id, const std::string& title, const std::string& text,
                const std::string& smallIcon, WallClock::TimePoint fireTimeUtc) override;
  void CancelAll() override;
  void Tick(WallClock::TimePoint now) override;

  const std::vector<NotificationChannel>& channels() const override { return schedule_.channels; }
  const std::vector<ScheduledNotification>& pending() const override { return schedule_.pending(); }
  const std::string& path() const { return path_; }

  // The notify-send argument vector for one notification.
  static std::vector<std::string> NotifySendArgs(const ScheduledNotification& n,
                                                 const NotificationChannel* channel);

 private:
  void Load();
  void Save() const;
  std::string path_;
  NotificationSchedule schedule_;
  bool notifierMissing_ = false;
};

}  // namespace engine

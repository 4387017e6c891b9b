#pragma once
// Local notifications: channels, notifications scheduled for a moment, cancel all. The
// notification id is the channel id it is sent on; scheduling an id again replaces it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/wall_clock.h"

namespace engine {

enum class NotificationImportance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
  std::string id;
  std::string name;
  NotificationImportance importance = NotificationImportance::Default;
  std::string description;
  bool operator==(const NotificationChannel&) const = default;
};

struct ScheduledNotification {
  std::string id;  // channel id
  std::string title;
  std::string text;
  std::string smallIcon;
  std::int64_t fireTimeUtc = 0;  // seconds since 1970-01-01 UTC
  bool operator==(const ScheduledNotification&) const = default;
};

class Notifications {
 public:
  virtual ~Notifications() = default;
  // Registering an existing id again updates it.
  virtual void RegisterChannel(const std::string& id, const std::string& name,
                               NotificationImportance importance, const std::string& description) = 0;
  virtual void Schedule(const std::string& id, const std::string& title, const std::string& text,
                        const std::string& smallIcon, WallClock::TimePoint fireTimeUtc) = 0;
  virtual void CancelAll() = 0;
  // Shows the notifications due at `now` and drops them from the schedule.
  virtual void Tick(WallClock::TimePoint now) = 0;

  virtual const std::vector<NotificationChannel>& channels() const = 0;
  virtual const std::vector<ScheduledNotification>& pending() const = 0;
};

}  // namespace engine

/*
 * Feeds a NotificationSchedule and keeps separate logs beside it, so a test can see what was asked
 * for as well as what is still waiting.
 */
#include "engine/platform/fake_notifications.h"

#include "engine/core/trace.h"

namespace engine {

void FakeNotifications::RegisterChannel(const std::string& id, const std::string& name,
                                        NotificationImportance importance, const std::string& description) {
  schedule_.SetChannel({id, name, importance, description});
}

void FakeNotifications::Schedule(const std::string& id, const std::string& title, const std::string& text,
                                 const std::string& smallIcon, WallClock::TimePoint fireTimeUtc) {
  ScheduledNotification n{id, title, text, smallIcon, WallClock::ToUnixSeconds(fireTimeUtc)};
  schedule_.Add(n);
  scheduled_.push_back(n);
  Trace::Emit("notification", {{"schedule", id}, {"title", title}, {"fireTimeUtc", n.fireTimeUtc}});
}

void FakeNotifications::CancelAll() {
  ++cancelAll_;
  // Only the schedule is emptied; scheduled_ and shown_ keep their entries.
  schedule_.Clear();
  Trace::Emit("notification", {{"cancelAll", true}});
}

void FakeNotifications::Tick(WallClock::TimePoint now) {
  // Converted to Unix seconds like the stored fire times, so the due check compares one unit.
  for (auto& n : schedule_.TakeDue(WallClock::ToUnixSeconds(now))) shown_.push_back(n);
}

}  // namespace engine

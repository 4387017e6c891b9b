/*
 * Channels and pending notifications sit in two plain vectors searched by id; SetChannel and Add
 * overwrite a match rather than append a second. TakeDue moves what has reached its time out of
 * the pending list, and ToJson and FromJson carry both lists through a JSON document.
 */
#include "engine/platform/notification_schedule.h"

#include <algorithm>

namespace engine {

void NotificationSchedule::SetChannel(const NotificationChannel& c) {
  for (auto& e : channels)
    if (e.id == c.id) {
      // Overwritten in place, the channel keeps its position, and pointers from FindChannel stay
      // valid; the push_back below may move the whole vector.
      e = c;
      return;
    }
  channels.push_back(c);
}

const NotificationChannel* NotificationSchedule::FindChannel(const std::string& id) const {
  for (auto& c : channels)
    if (c.id == id) return &c;
  return nullptr;
}

void NotificationSchedule::Add(const ScheduledNotification& n) {
  for (auto& e : pending_)
    if (e.id == n.id) {
      e = n;
      return;
    }
  pending_.push_back(n);
}

std::vector<ScheduledNotification> NotificationSchedule::TakeDue(std::int64_t nowUtc) {
  std::vector<ScheduledNotification> due;
  for (auto& n : pending_)
    if (n.fireTimeUtc <= nowUtc) due.push_back(n);
  // The same test as the loop above, so exactly the copied entries go: at nowUtc 100, times 90 and
  // 100 are taken and 101 stays.
  std::erase_if(pending_, [&](const ScheduledNotification& n) { return n.fireTimeUtc <= nowUtc; });
  // Stable, so notifications with equal times keep their order from pending_.
  std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.fireTimeUtc < b.fireTimeUtc; });
  return due;
}

nlohmann::json NotificationSchedule::ToJson() const {
  nlohmann::json j{{"channels", nlohmann::json::array()}, {"pending", nlohmann::json::array()}};
  // The importance is stored as its number, so renumbering the enum would change what stored
  // documents mean.
  for (auto& c : channels)
    j["channels"].push_back({{"id", c.id},
                             {"name", c.name},
                             {"importance", static_cast<int>(c.importance)},
                             {"description", c.description}});
  for (auto& n : pending_)
    j["pending"].push_back({{"id", n.id},
                            {"title", n.title},
                            {"text", n.text},
                            {"smallIcon", n.smallIcon},
                            {"fireTimeUtc", n.fireTimeUtc}});
  return j;
}

void NotificationSchedule::FromJson(const nlohmann::json& j) {
  // Filled aside and moved in last: a missing key or wrong type throws before the current lists
  // are touched.
  NotificationSchedule s;
  for (auto& c : j.at("channels"))
    s.channels.push_back({c.at("id").get<std::string>(), c.at("name").get<std::string>(),
                          static_cast<NotificationImportance>(c.at("importance").get<int>()),
                          c.at("description").get<std::string>()});
  for (auto& n : j.at("pending"))
    s.pending_.push_back({n.at("id").get<std::string>(), n.at("title").get<std::string>(),
                          n.at("text").get<std::string>(), n.at("smallIcon").get<std::string>(),
                          n.at("fireTimeUtc").get<std::int64_t>()});
  *this = std::move(s);
}

}  // namespace engine

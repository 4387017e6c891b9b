#pragma once
// The bookkeeping both notification backends share: channels by id and pending notifications
// by id, with the due ones taken out in fire-time order.
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/platform/notifications.h"

namespace engine {

class NotificationSchedule {
 public:
  void SetChannel(const NotificationChannel& c);
  void Add(const ScheduledNotification& n);  // replaces one with the same id
  void Clear() { pending_.clear(); }
  std::vector<ScheduledNotification> TakeDue(std::int64_t nowUtc);
  const NotificationChannel* FindChannel(const std::string& id) const;

  nlohmann::json ToJson() const;
  // Throws nlohmann::json::exception on a malformed document.
  void FromJson(const nlohmann::json& j);

  std::vector<NotificationChannel> channels;
  const std::vector<ScheduledNotification>& pending() const { return pending_; }

 private:
  std::vector<ScheduledNotification> pending_;
};

}  // namespace engine

#pragma once
// Reminders scheduled with the platform's local notifications whenever the game goes to the
// background or quits, cancelled when the player comes back: an invitation to play again 16 hours
// later and, while a timed truck is still locked, a notice at the moment the first one unlocks.
#include <chrono>
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/platform/notifications.h"

namespace game {

class LocalNotificationManager : public engine::Component {
 public:
  TORBAKK_COMPONENT(LocalNotificationManager)

  // Channel ids double as the ids of the notifications sent on them.
  static constexpr const char* kChannelPlayAgain = "_notification_01";
  static constexpr const char* kChannelNewCar = "_notification_02";
  static constexpr const char* kChannelName = "Default Channel";
  static constexpr const char* kChannelDescription = "Generic notifications";
  static constexpr const char* kSmallIcon = "icon_1";
  static constexpr const char* kTitle = "Torbakk!";
  static constexpr const char* kTextPlayAgain =
      "Don't you wanna crash something today? It's time to hit the road... And everything on it!";
  static constexpr const char* kTextNewCar = "NEW CAR UNLOCKED. Check it out!";
  static constexpr std::chrono::hours kPlayAgainDelay{16};

  // Filled and registered before each notification.
  engine::NotificationChannel androidNotificationChannel;

  void CreateNotificationChannel(const std::string& channelId);
  void SendNotification();

  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;
};

}  // namespace game

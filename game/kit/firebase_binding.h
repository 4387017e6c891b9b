#pragma once
// The kit's analytics binding: every kit event goes through here to the engine's analytics sink.
#include <string>

#include "engine/platform/analytics.h"

namespace game {

class FirebaseBinding {
 public:
  static void SendEvent(const std::string& name);
  static void SendEvent(const std::string& name, const engine::AnalyticsParams& parameters);
  static void SetProperty(const std::string& name, const std::string& value);
  // Nothing leaves the machine without analytics consent.
  static void SetConsent(bool granted);
  // No effect on this platform.
  static void ManualRegisterNotification();
};

}  // namespace game

/*
 * Forwards events, user properties and consent to the engine's analytics and keeps no state of its
 * own, so its functions can be static.
 */
#include "game/kit/firebase_binding.h"

#include "engine/core/trace.h"
#include "engine/log/log.h"

namespace game {

void FirebaseBinding::SendEvent(const std::string& name) { engine::Analytics::LogEvent(name); }

void FirebaseBinding::SendEvent(const std::string& name, const engine::AnalyticsParams& parameters) {
  engine::Analytics::LogEvent(name, parameters);
}

void FirebaseBinding::SetProperty(const std::string& name, const std::string& value) {
  engine::Analytics::SetUserProperty(name, value);
}

// The consent manager calls this when a later answer changes the first one; the trace shows what
// was passed on.
void FirebaseBinding::SetConsent(bool granted) {
  engine::Analytics::SetConsent(granted);
  engine::Trace::Emit("kit", {{"analytics_consent", granted}});
}

void FirebaseBinding::ManualRegisterNotification() {
  engine::Log::Debug("kit: notification registration (no effect here)");
}

}  // namespace game

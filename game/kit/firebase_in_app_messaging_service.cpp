/*
 * Stands in the kit as its in-app messaging service: calls only set flags and leave a trace.
 */
#include "game/kit/firebase_in_app_messaging_service.h"

#include "engine/core/trace.h"
#include "engine/log/log.h"

namespace game {
namespace {
// Runs during static initialisation, so the service registers itself without a call from start-up
// code.
const bool kReg = KitServiceRegistry::Register<IFirebaseInAppMessagingService, FirebaseInAppMessagingService>(
    "FirebaseInAppMessagingService");
}

void FirebaseInAppMessagingService::Initialize() {
  initialized = true;
  engine::Log::Info("kit: in-app messaging started");
  engine::Trace::Emit("kit", {{"step", "in_app_messaging"}});
}

void FirebaseInAppMessagingService::SetAutomaticDataCollectionEnabled(bool enabled) {
  automaticDataCollection = enabled;
  engine::Trace::Emit("kit", {{"step", "in_app_data_collection"}, {"enabled", enabled}});
}

}  // namespace game

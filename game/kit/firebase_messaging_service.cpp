/*
 * Provides the kit's cloud messaging service, which registers itself during static initialisation
 * and on Initialize only sets a flag and logs.
 */
#include "game/kit/firebase_messaging_service.h"

#include "engine/core/trace.h"
#include "engine/log/log.h"

namespace game {
namespace {
const bool kReg = KitServiceRegistry::Register<IFirebaseMessagingService, FirebaseMessagingService>(
    "FirebaseMessagingService");
}

void FirebaseMessagingService::Initialize() {
  initialized = true;
  engine::Log::Info("kit: cloud messaging started");
  engine::Trace::Emit("kit", {{"step", "messaging"}});
}

}  // namespace game

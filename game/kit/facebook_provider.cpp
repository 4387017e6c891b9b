/*
 * Records whether the social SDK counts as started. A non-empty app id sets a flag shared by the
 * whole process; without one an error is logged and the flag stays as it was, so the caller can
 * carry on.
 */
#include "game/kit/facebook_provider.h"

#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/log/log.h"

namespace game {
namespace {
bool gInitialized = false;
const bool kReset = engine::StaticState::Register(gInitialized);
}  // namespace

void FacebookProvider::Initialize(const std::string& appId) {
  if (appId.empty()) {
    engine::Log::Error("kit: Facebook_appId is missing from the kit configuration; the social SDK stays off");
    return;
  }
  gInitialized = true;
  engine::Log::Info("kit: social SDK started");
  engine::Trace::Emit("kit", {{"step", "facebook"}});
}

bool FacebookProvider::initialized() { return gInitialized; }

}  // namespace game

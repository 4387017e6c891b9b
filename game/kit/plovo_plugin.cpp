/*
 * Keeps the cross-promotion state in one process-wide object: the ids of the latest queue request
 * and the banner's visibility, with trace events for display and hide.
 */
#include "game/kit/plovo_plugin.h"

#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/log/log.h"

namespace game {
namespace {
// Calling getInstance here constructs the object before it is registered.
const bool kReset = engine::StaticState::Register(PlovoPlugin::getInstance());
}

PlovoPlugin& PlovoPlugin::getInstance() {
  static PlovoPlugin instance;
  return instance;
}

void PlovoPlugin::downloadQueue(const std::string& appId, const std::string& advertisingId,
                                const std::string& deviceId) {
  appId_ = appId;
  advertisingId_ = advertisingId;
  deviceId_ = deviceId;
  queueDownloaded_ = true;
  engine::Log::Debug("cross-promotion queue for {}", appId);
}

void PlovoPlugin::showBanner() {
  bannerVisible_ = true;
  // Counts calls, not changes: two in a row add 2.
  ++bannerShowCount_;
  engine::Trace::Emit("ad", {{"event", "display"}, {"ad_type", "house_banner"}});
}

void PlovoPlugin::hideBanner() {
  // Traced only if the banner was visible, so repeated hides add no events.
  if (bannerVisible_) engine::Trace::Emit("ad", {{"event", "hide"}, {"ad_type", "house_banner"}});
  bannerVisible_ = false;
}

}  // namespace game

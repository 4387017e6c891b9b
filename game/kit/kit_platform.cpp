/*
 * Forwards the kit's platform questions to the engine's device, audio and link services. Only the
 * region can be overridden, through a value shared by the whole class.
 */
#include "game/kit/kit_platform.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/log/log.h"
#include "engine/platform/device_info.h"
#include "engine/platform/platform.h"

namespace game {
namespace {
std::optional<std::string> gRegion;
const bool kReset = engine::StaticState::Register(gRegion);
}  // namespace

std::string KitPlatform::RegionFromLocale(const std::string& locale) {
  return engine::DeviceInfo::RegionFromLocale(locale);
}

std::string KitPlatform::DeviceRegion() {
  // A set override is returned as it stands, even when empty; setting nullopt brings the device's
  // region back.
  if (gRegion) return *gRegion;
  return engine::Platform::Current().device().regionCode();
}

void KitPlatform::SetDeviceRegion(std::optional<std::string> region) { gRegion = std::move(region); }

bool KitPlatform::AudioPaused() { return engine::AudioListener::pause(); }

void KitPlatform::SetAudioPaused(bool paused) {
  // Compared before SetPause changes the flag, so setting the same value twice traces only the
  // real change.
  if (engine::AudioListener::pause() != paused) engine::Trace::Emit("audio", {{"paused", paused}});
  engine::AudioListener::SetPause(paused);
}

std::string KitPlatform::AdvertisingId() {
  return engine::Platform::Current().device().advertisingIdentifier();
}
std::string KitPlatform::DeviceId() { return engine::Platform::Current().device().deviceUniqueIdentifier(); }

void KitPlatform::OpenUrl(const std::string& url) {
  // Failure is only logged; the caller gets no result.
  if (!engine::Platform::Current().urlOpener().Open(url)) engine::Log::Warn("kit: could not open {}", url);
}

}  // namespace game

#include "game/kit/kit_platform.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace game {
namespace {
std::optional<std::string> gRegion;
bool gAudioPaused = false;
const bool kReset = engine::StaticState::Register([] {
  gRegion.reset();
  gAudioPaused = false;
});

std::string StoredId(const char* key) {
  engine::Prefs& p = engine::World::Current().prefs();
  std::string id = p.GetString(key, "");
  if (!id.empty()) return id;
  static const char* kHex = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
    id += kHex[engine::Random::Range(0, 16)];
  }
  p.SetString(key, id);
  return id;
}
}  // namespace

std::string KitPlatform::RegionFromLocale(const std::string& locale) {
  // language[_TERRITORY][.codeset][@modifier]
  auto us = locale.find('_');
  if (us == std::string::npos || us + 3 > locale.size()) return "";
  std::string r = locale.substr(us + 1, 2);
  if (!std::isalpha(static_cast<unsigned char>(r[0])) || !std::isalpha(static_cast<unsigned char>(r[1]))) return "";
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string KitPlatform::DeviceRegion() {
  if (gRegion) return *gRegion;
  // TODO(engine::DeviceInfo): take the region from the platform service once it is merged.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string r = RegionFromLocale(v);
    if (!r.empty()) return r;
  }
  return "US";
}

void KitPlatform::SetDeviceRegion(std::optional<std::string> region) { gRegion = std::move(region); }

// TODO(engine::AudioListener): route to the engine's global listener pause once it is merged.
bool KitPlatform::AudioPaused() { return gAudioPaused; }
void KitPlatform::SetAudioPaused(bool paused) {
  if (gAudioPaused != paused) engine::Trace::Emit("audio", {{"paused", paused}});
  gAudioPaused = paused;
}

// TODO(engine::DeviceInfo): advertising and device identifiers from the platform service.
std::string KitPlatform::AdvertisingId() { return StoredId("kdx_advertising_id"); }
std::string KitPlatform::DeviceId() { return StoredId("kdx_device_id"); }

void KitPlatform::OpenUrl(const std::string& url) {
  // TODO(engine::UrlOpener): open through the platform service once it is merged.
  engine::Log::Info("kit: open url {}", url);
  engine::Trace::Emit("kit", {{"open_url", url}});
}

}  // namespace game

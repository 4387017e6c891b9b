#pragma once
// The few platform answers the kit needs, in one place so the wiring to the engine's platform
// services is a single edit.
#include <optional>
#include <string>

namespace game {

class KitPlatform {
 public:
  // Two upper-case letters. An override wins; otherwise the region part of the locale
  // (LC_ALL, LC_MESSAGES, LANG: "da_DK.UTF-8" -> "DK"); "US" when none gives one.
  static std::string DeviceRegion();
  static void SetDeviceRegion(std::optional<std::string> region);
  static std::string RegionFromLocale(const std::string& locale);

  // The global audio pause flag.
  static bool AudioPaused();
  static void SetAudioPaused(bool paused);

  // Identifiers created once per installation and kept in the store.
  static std::string AdvertisingId();
  static std::string DeviceId();

  static void OpenUrl(const std::string& url);
};

}  // namespace game

#pragma once
// The few platform answers the kit needs, in one place: the engine's platform services and
// audio listener, with a region override for tests.
#include <optional>
#include <string>

namespace game {

class KitPlatform {
 public:
  // Two upper-case letters (or "" when unknown): the override when set, else the device's.
  static std::string DeviceRegion();
  static void SetDeviceRegion(std::optional<std::string> region);
  static std::string RegionFromLocale(const std::string& locale);

  // The engine's global audio pause flag.
  static bool AudioPaused();
  static void SetAudioPaused(bool paused);

  // Identifiers created once per installation and kept in the store.
  static std::string AdvertisingId();
  static std::string DeviceId();

  static void OpenUrl(const std::string& url);
};

}  // namespace game

#pragma once
// Facts about the device the game asks for: application version, region, screen, and the two
// identifiers (random, created once, kept in the store).
#include <string>

namespace engine {

class World;

class DeviceInfo {
 public:
  static constexpr const char* kDeviceIdKey = "Platform.DeviceUniqueIdentifier";
  static constexpr const char* kAdvertisingIdKey = "Platform.AdvertisingIdentifier";

  explicit DeviceInfo(World& world) : world_(world) {}
  virtual ~DeviceInfo() = default;

  virtual std::string version() const = 0;
  // Two-letter (or UN M.49 three-digit) region, upper case; "" when unknown.
  virtual std::string regionCode() const = 0;
  // "" goes back to the device's own region (--region on the command line sets it).
  virtual void SetRegionOverride(const std::string& region) = 0;
  virtual std::string deviceUniqueIdentifier() = 0;
  virtual std::string advertisingIdentifier() = 0;

  int screenWidth() const;
  int screenHeight() const;
  float dpi() const;

  // "de_DE.UTF-8" -> "DE", "pt-BR" -> "BR", "es_419" -> "419"; "" for "C", "POSIX" or junk.
  static std::string RegionFromLocale(const std::string& locale);
  // A random RFC 4122 version 4 UUID in lower-case text form.
  static std::string NewUuid();
  // The build's version: TORBAKK_VERSION when the build defines it, else the project's.
  static std::string AppVersion();

 protected:
  // The identifier under `key` in the store, created on first use.
  std::string StoredIdentifier(const char* key);
  World& world_;
};

}  // namespace engine

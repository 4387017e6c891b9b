#pragma once
// Region from the process locale (LC_ALL, then LANG), identifiers kept in the store.
#include "engine/platform/device_info.h"

namespace engine {

class DesktopDeviceInfo : public DeviceInfo {
 public:
  using DeviceInfo::DeviceInfo;
  std::string version() const override { return AppVersion(); }
  std::string regionCode() const override;
  void SetRegionOverride(const std::string& region) override { override_ = region; }
  std::string deviceUniqueIdentifier() override { return StoredIdentifier(kDeviceIdKey); }
  std::string advertisingIdentifier() override { return StoredIdentifier(kAdvertisingIdKey); }

 private:
  std::string override_;
};

}  // namespace engine

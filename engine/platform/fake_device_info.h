#pragma once
// Fixed, settable answers so tests and scripted runs do not depend on the machine. The
// identifiers still go through the store, like the desktop ones.
#include "engine/platform/device_info.h"

namespace engine {

class FakeDeviceInfo : public DeviceInfo {
 public:
  using DeviceInfo::DeviceInfo;
  std::string version() const override { return versionText; }
  std::string regionCode() const override { return override_.empty() ? region : override_; }
  void SetRegionOverride(const std::string& r) override { override_ = r; }
  std::string deviceUniqueIdentifier() override { return StoredIdentifier(kDeviceIdKey); }
  std::string advertisingIdentifier() override { return StoredIdentifier(kAdvertisingIdKey); }

  std::string versionText = AppVersion();
  std::string region = "US";

 private:
  std::string override_;
};

}  // namespace engine

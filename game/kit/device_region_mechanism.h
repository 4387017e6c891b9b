/*
 * Gives other components a shared way to ask for the device's region. Awake sets the instance, so
 * callers must be ready for none, as the consent manager is when it asks KitPlatform first.
 */
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace game {

class DeviceRegionMechanism : public engine::Component {
 public:
  TORBAKK_COMPONENT(DeviceRegionMechanism)
  static DeviceRegionMechanism* Instance() { return instance_.get(); }
  void Awake() override { instance_ = this; }
  // The device's region code (two upper-case letters).
  std::string GetDeviceLocalization() const;

 private:
  static inline engine::Ref<DeviceRegionMechanism> instance_;
};

}  // namespace game

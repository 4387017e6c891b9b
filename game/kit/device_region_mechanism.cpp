/*
 * Passes each region query straight to KitPlatform; nothing is cached.
 */
#include "game/kit/device_region_mechanism.h"

#include "game/kit/kit_platform.h"

namespace game {

std::string DeviceRegionMechanism::GetDeviceLocalization() const { return KitPlatform::DeviceRegion(); }

}  // namespace game

/*
 * Registers the shared sky values with StaticState during static initialisation.
 */
#include "engine/render/sky_settings.h"

#include "engine/core/static_state.h"

namespace engine {

static const bool kReset = StaticState::Register(SkySettings::shared);

}  // namespace engine

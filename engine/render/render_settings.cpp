/*
 * Finds the settings through the current World on each call.
 */
#include "engine/render/render_settings.h"

namespace engine {

RenderSettings& RenderSettings::Current() { return World::Current().Get<RenderSettings>(); }

}  // namespace engine

#include "engine/render/render_settings.h"

#include "engine/core/static_state.h"

namespace engine {

void RenderSettings::Reset() {
  ambientLight = {0.42f, 0.45f, 0.52f, 1};
  fog = true;
  fogColor = {0.78f, 0.87f, 0.95f, 1};
  fogStartDistance = 60;
  fogEndDistance = 400;
  skyTopColor = {0.32f, 0.56f, 0.88f, 1};
  skyHorizonColor = {0.78f, 0.87f, 0.95f, 1};
}

static const bool kReset = StaticState::Register([] { RenderSettings::Reset(); });

}  // namespace engine

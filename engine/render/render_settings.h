#pragma once
// Scene-wide lighting and fog of one World; a scene sets them with a RenderEnvironment component.
#include "engine/core/world.h"
#include "engine/math/color.h"

namespace engine {

struct RenderSettings : Subsystem {
  static constexpr int kOrder = subsystem_order::RenderSettings;
  RenderSettings() = default;
  explicit RenderSettings(World&) {}
  // The current World's.
  static RenderSettings& Current();

  math::Color ambientLight{0.42f, 0.45f, 0.52f, 1};
  bool fog = true;
  math::Color fogColor{0.78f, 0.87f, 0.95f, 1};
  float fogStartDistance = 60;
  float fogEndDistance = 400;
  // Sky gradient behind everything, unless the camera brings its own.
  math::Color skyTopColor{0.32f, 0.56f, 0.88f, 1};
  math::Color skyHorizonColor{0.78f, 0.87f, 0.95f, 1};
};

}  // namespace engine

#pragma once
// Scene-wide lighting and fog. Class-wide values, reset for every new World; a scene sets them
// with a RenderEnvironment component.
#include "engine/math/color.h"

namespace engine {

struct RenderSettings {
  static inline math::Color ambientLight{0.42f, 0.45f, 0.52f, 1};
  static inline bool fog = true;
  static inline math::Color fogColor{0.78f, 0.87f, 0.95f, 1};
  static inline float fogStartDistance = 60;
  static inline float fogEndDistance = 400;
  // Sky gradient behind everything, unless the camera brings its own.
  static inline math::Color skyTopColor{0.32f, 0.56f, 0.88f, 1};
  static inline math::Color skyHorizonColor{0.78f, 0.87f, 0.95f, 1};
  static void Reset();
};

}  // namespace engine

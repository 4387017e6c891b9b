#pragma once
// A directional light (the sun). Shines along its transform's +z.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
 public:
  TORBAKK_COMPONENT(Light)

  LightType type = LightType::Directional;
  math::Color color{1, 0.96f, 0.88f, 1};
  float intensity = 1;
  bool shadows = true;
  float shadowStrength = 0.75f;  // 1 = shadowed areas get only the ambient term

  // The first enabled directional light; null when none.
  static Light* sun();
};

}  // namespace engine

#pragma once
// A camera-facing picture with an optional caption floating at the object (pickups, hints).
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

class WorldMarker : public Component {
 public:
  TORBAKK_COMPONENT(WorldMarker)

  std::string sprite;  // empty: a plain square of `color`
  float size = 1;      // world units
  math::Color color = math::Color::white();
  std::string text;
  float textHeight = 0.5f;
  math::Vector3 textOffset{0, 1, 0};
  math::Color textColor = math::Color::white();
  bool bob = true;  // gentle up and down

  void LateUpdate() override;
};

}  // namespace engine

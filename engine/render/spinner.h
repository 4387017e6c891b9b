#pragma once
// Test-scene motion: turns about an axis and swings back and forth along a direction.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/vector3.h"

namespace engine {

class Spinner : public Component {
 public:
  TORBAKK_COMPONENT(Spinner)

  math::Vector3 degreesPerSecond{0, 90, 0};
  math::Vector3 swing{0, 0, 0};  // amplitude and direction of the back-and-forth
  float swingPeriod = 4;         // seconds per full swing

  void Start() override;
  void Update() override;

 private:
  math::Vector3 origin_;
  float t_ = 0;
};

}  // namespace engine

#pragma once
// Keeps its object at the main camera's position plus an offset in world axes (weather
// emitters that fall around the player wherever the road goes).
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/vector3.h"

namespace engine {

class CameraFollower : public Component {
 public:
  TORBAKK_COMPONENT(CameraFollower)
  math::Vector3 offset{};
  void Update() override;
};

}  // namespace engine

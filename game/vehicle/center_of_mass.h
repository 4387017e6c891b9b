#pragma once
// Moves its body's centre of mass, low and forward for trucks that should not tip or wheelie.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"

namespace game {

class CenterOfMass : public engine::Component {
 public:
  TORBAKK_COMPONENT(CenterOfMass)

  engine::Ref<engine::GameObject> centerOfMass;  // when set, its local position wins
  engine::math::Vector3 center;                  // m, local to the body

  void Awake() override;
};

}  // namespace game

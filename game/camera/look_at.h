#pragma once
// Turns world-space text and sprites to face the camera: the object's forward points from the
// target to the object. The target defaults to the follow camera.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

class LookAt : public engine::Component {
 public:
  TORBAKK_COMPONENT(LookAt)

  engine::Ref<engine::GameObject> target;  // optional

  void Update() override;
};

}  // namespace game

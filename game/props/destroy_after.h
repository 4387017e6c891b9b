#pragma once
// Removes a short-lived effect (sparks, dust) after a delay.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class DestroyAfter : public engine::Component {
 public:
  TORBAKK_COMPONENT(DestroyAfter)
  float time = 3;  // s left

  void Update() override;
};

}  // namespace game

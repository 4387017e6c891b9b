#pragma once
// Releases every ActionReceiver of its prop group (the trees under its parent) when the truck
// drives into its trigger volume.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class ActionRigidTrigger : public engine::Component {
 public:
  TORBAKK_COMPONENT(ActionRigidTrigger)
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game

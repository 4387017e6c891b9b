#pragma once
// Releases every ActionReceiver of its prop group (the trees under its parent) when the truck
// drives into its trigger volume.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class ActionReceiver;

class ActionRigidTrigger : public engine::Component {
 public:
  TORBAKK_COMPONENT(ActionRigidTrigger)
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::GameObject& Group() const;
  // The group's receivers, searched again on every entry; sized when the scene starts, so an
  // entry in a run does not allocate.
  std::vector<ActionReceiver*> receivers_;
};

}  // namespace game

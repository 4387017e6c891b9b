#pragma once
// Starts the nearest spawner above it when the truck drives into its trigger volume.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class TrafficStart : public engine::Component {
 public:
  TORBAKK_COMPONENT(TrafficStart)
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game

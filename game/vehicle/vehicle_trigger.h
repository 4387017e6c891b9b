#pragma once
// A volume in a level that switches the truck's driving aids as it passes: roll levelling, air
// levelling, the rolling-back protection and the height-aware road search. Every trigger writes
// all of them, so a chain of triggers sets the aids stretch by stretch.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace engine {
class Collider;
}

namespace game {

class VehicleTrigger : public engine::Component {
 public:
  TORBAKK_COMPONENT(VehicleTrigger)

  bool vibration = true;
  bool horn1 = false;
  bool flatt = false;  // only ever switches air levelling on
  bool eachDimensionClosestPoint = false;
  bool BlockStateVelocityBack = false;
  bool spiritLevel = true;

  bool fired() const { return triggered; }
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  bool triggered = false;
};

}  // namespace game

#pragma once
// Trigger volume of the tutorial scenes: the truck reaching it opens the tutorial panel, once.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"

namespace game {

class TutorialTrigger : public engine::Component {
 public:
  TORBAKK_COMPONENT(TutorialTrigger)

  static constexpr const char* kPanelTutorial = "tutorial panel";
  static constexpr float kPanelDelay = 0.1f;  // s
  static constexpr const char* kVehicleLayer = "Vehicle";

  void OnTriggerEnter(engine::Collider& other) override;
  // A body's object entered the volume: only the truck counts; the trigger then removes itself.
  void BodyEntered(engine::GameObject& body);
};

}  // namespace game

#pragma once
// Press feedback: the element shrinks a little while held and springs back to the scale it rested
// at when released. Between presses it leaves the scale alone, so show tweens set the rest.
#include "engine/core/component_registry.h"
#include "engine/math/vector3.h"
#include "engine/ui/event_trigger.h"

namespace game {

class ButtonScaleAnim : public engine::EventTrigger {
 public:
  TORBAKK_COMPONENT(ButtonScaleAnim)

  static constexpr float kPressedScale = 0.85f;  // of the resting scale
  static constexpr float kRate = 20;             // lerp factor per second

  // Hides the base class's pointerDown event by name; reach it through EventTrigger.
  bool pointerDown = false;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnEnable() override;
  void Update() override;

 private:
  bool animating_ = false;  // pressed, or springing back from a press
  engine::math::Vector3 rest_{1, 1, 1};
};

}  // namespace game

#pragma once
// Press feedback: the element shrinks a little while held and springs back when released.
#include "engine/core/component_registry.h"
#include "engine/ui/event_trigger.h"

namespace game {

class ButtonScaleAnim : public engine::EventTrigger {
 public:
  TORBAKK_COMPONENT(ButtonScaleAnim)

  static constexpr float kPressedScale = 0.85f;
  static constexpr float kRate = 20;  // lerp factor per second

  // Hides the base class's pointerDown event by name; reach it through EventTrigger.
  bool pointerDown = false;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnEnable() override;
  void Update() override;
};

}  // namespace game

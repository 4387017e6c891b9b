#pragma once
// Base for components that react to presses on their object (press feedback, hold-to-act). The
// virtual handlers raise the matching events; overrides call the base to keep them raised.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
 public:
  TORBAKK_COMPONENT(EventTrigger)

  Event<PointerEventData&> pointerDown;
  Event<PointerEventData&> pointerUp;
  Event<PointerEventData&> pointerClick;

  void OnPointerDown(PointerEventData& eventData) override { pointerDown.Invoke(eventData); }
  void OnPointerUp(PointerEventData& eventData) override { pointerUp.Invoke(eventData); }
  void OnPointerClick(PointerEventData& eventData) override { pointerClick.Invoke(eventData); }
};

}  // namespace engine

#pragma once
// A clickable control. Put it on an object whose own graphic (or a child's) is a raycast target.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
 public:
  TORBAKK_COMPONENT(Button)

  // Actions bound in the scene file (UIActions), run before the handlers added in code.
  struct BoundAction {
    Ref<GameObject> target;
    std::string action;
  };
  std::vector<BoundAction> boundActions;
  Event<> onClick;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  // Own flag and every canvas group above allowing interaction.
  bool IsInteractable() const;
  // Between a pointer down on it and the matching up (for the pressed look).
  bool isPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnDisable() override { pressed_ = false; }

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine

#pragma once
// A scrolled view: moves its content inside the viewport (its own rectangle unless one is set).
// Normalised positions: 0 shows the bottom (left) end of the content, 1 the top (right) end.
// Content that fits in the view is pinned to its top (left) edge when a position is set.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class RectTransform;

// Dragging moves the content with the pointer, held within its bounds; on release it glides on
// and slows down (real time, so it also works on a paused game's menus).
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  TORBAKK_COMPONENT(ScrollRect)

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: this object's rectangle
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the glide speed left after one second

  // Moves the content by a screen-pixel offset along the enabled axes, kept within its bounds.
  void ScrollBy(math::Vector2 screenDelta);
  math::Vector2 velocity() const { return velocity_; }  // px/s, while gliding

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void LateUpdate() override;
  void OnDisable() override;

  float verticalNormalizedPosition() const { return NormalizedPosition(1); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }

  RectTransform* viewRect() const;

 private:
  float NormalizedPosition(int axis) const;
  void SetNormalizedPosition(float v, int axis);

  math::Vector2 velocity_;
  bool dragging_ = false;
};

}  // namespace engine

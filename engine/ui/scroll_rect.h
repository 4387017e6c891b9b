#pragma once
// A scrolled view: moves its content inside the viewport (its own rectangle unless one is set).
// Normalised positions: 0 shows the bottom (left) end of the content, 1 the top (right) end.
// Content that fits in the view is pinned to its top (left) edge when a position is set.
#include "engine/content/component_registry.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component {
 public:
  TORBAKK_COMPONENT(ScrollRect)

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: this object's rectangle
  bool horizontal = false;
  bool vertical = true;

  float verticalNormalizedPosition() const { return NormalizedPosition(1); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }

  RectTransform* viewRect() const;

 private:
  float NormalizedPosition(int axis) const;
  void SetNormalizedPosition(float v, int axis);
};

}  // namespace engine

#pragma once
// Clips its children to its own rectangle: nothing outside it is drawn or hit by the pointer
// (the viewport of a scroll view).
#include "engine/content/component_registry.h"
#include "engine/core/component.h"

namespace engine {

class RectMask2D : public Component {
 public:
  TORBAKK_COMPONENT(RectMask2D)
};

}  // namespace engine

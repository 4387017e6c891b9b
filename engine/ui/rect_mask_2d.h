#pragma once
// Clips its children to its own rectangle: nothing outside it is drawn or hit by the pointer
// (the viewport of a scroll view).
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace engine {

class RectMask2D : public Component {
 public:
  TORBAKK_COMPONENT(RectMask2D)
  // Listed with the object's UI parts (UiParts) from Awake to OnDestroy.
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine

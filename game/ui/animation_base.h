#pragma once
// Show/hide animation of one interface element. Panels call these on every animated child when
// they show or hide; the base does nothing, so a plain AnimationBase marks an element as static.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class AnimationBase : public engine::Component {
 public:
  TORBAKK_COMPONENT(AnimationBase)

  virtual void Show() {}
  virtual void Hide() {}
  virtual void HideInstant() {}
};

}  // namespace game

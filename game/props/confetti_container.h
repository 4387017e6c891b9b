#pragma once
// Marks the confetti below the finish that follows the truck after a win.
#include "engine/content/component_registry.h"
#include "engine/core/component.h"

namespace game {

class ConfettiContainer : public engine::Component {
 public:
  TORBAKK_COMPONENT(ConfettiContainer)
};

}  // namespace game

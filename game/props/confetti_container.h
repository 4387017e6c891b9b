#pragma once
// Marks the confetti below the finish that follows the truck after a win.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class ConfettiContainer : public engine::Component {
 public:
  TORBAKK_COMPONENT(ConfettiContainer)
};

}  // namespace game

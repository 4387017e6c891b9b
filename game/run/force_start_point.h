#pragma once
// Marks where the truck starts instead of the default point near the road's beginning.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class ForceStartPoint : public engine::Component {
 public:
  TORBAKK_COMPONENT(ForceStartPoint)
};

}  // namespace game

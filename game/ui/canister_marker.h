#pragma once
// Marks the point on the truck whose screen position the fuel gauge follows.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class CanisterMarker : public engine::Component {
 public:
  TORBAKK_COMPONENT(CanisterMarker)

  void LateUpdate() override;
};

}  // namespace game

#pragma once
// Marks the point on the truck whose screen position the fuel gauge follows.
#include "engine/content/component_registry.h"
#include "engine/core/component.h"

namespace game {

class CanisterMarker : public engine::Component {
 public:
  TORBAKK_COMPONENT(CanisterMarker)

  void LateUpdate() override;
};

}  // namespace game

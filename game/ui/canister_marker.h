#pragma once
// Marks the point on the truck whose screen position the fuel gauge follows in every drawn frame.
#include "engine/core/component_registry.h"
#include "engine/core/draw_follower.h"

namespace game {

class CanisterMarker : public engine::DrawFollower {
 public:
  TORBAKK_COMPONENT(CanisterMarker)

  void BeforeDraw() override;
};

}  // namespace game

#pragma once
// Keeps the camera out of the finish arch. Near the arch a camera point is raised toward a height
// above the arch's top; the lift eases in over a ramp around it, so a camera that follows the
// truck through the finish rises smoothly over the banner instead of flying through it.
#include "engine/math/vector3.h"

namespace game {

class ArchClearance {
 public:
  static constexpr float kMargin = 2;  // m around the arch's box that counts as over it
  static constexpr float kAbove = 3;   // m above the arch's top while over it
  static constexpr float kRamp = 10;   // m beyond the margin over which the lift fades out

  // `p` raised as far as the current level's finish arch asks; unchanged away from it.
  static engine::math::Vector3 Lift(const engine::math::Vector3& p);
};

}  // namespace game

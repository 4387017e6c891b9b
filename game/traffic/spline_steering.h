#pragma once
// The steering both computer-driven vehicles share: follow the nearest point of the path and aim
// at the point 12 m further along it.
#include "engine/core/transform.h"
#include "engine/math/vector3.h"
#include "game/road/hermit_spline.h"

namespace game {

struct SplineSteering {
  static constexpr float kSearchWindow = 20;  // m of path searched forward from the last progress
  static constexpr float kLookAhead = 12;     // m
  static constexpr float kBendAngle = 10;     // deg of steering above which the bend limit applies
  static constexpr float kBendRate = 8;       // 1/s, how fast the speed falls to the bend limit
  static constexpr float kCoastTorque = 10;   // N·m above the speed limit

  // Updates `progress` and `relativeVector` (unit direction to the target in the vehicle's frame).
  static void Track(const HermitSpline& spline, const engine::Transform& t, float& progress,
                    engine::math::Vector3& relativeVector);
};

}  // namespace game

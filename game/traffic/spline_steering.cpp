/*
 * Moves a progress value along the path to the vehicle's position and turns a point further on
 * into a direction that callers scale into a steering angle.
 */
#include "game/traffic/spline_steering.h"

namespace game {

void SplineSteering::Track(const HermitSpline& spline, const engine::Transform& t, float& progress,
                           engine::math::Vector3& relativeVector) {
  progress = spline.FindProgress(t.position(), progress, kSearchWindow, false, 1);
  const engine::math::Vector3 target = spline.GetPoint(progress + spline.delta * kLookAhead, 0.001f);
  const engine::math::Vector3 local = t.InverseTransformPoint(target);
  const float len = local.magnitude();
  // A target exactly at the vehicle gives a zero vector, not a division by zero.
  relativeVector = len > 0 ? local / len : engine::math::Vector3{};
}

}  // namespace game

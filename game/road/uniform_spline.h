#pragma once
// Points of a spline at (nearly) equal distances along it, so that progress maps linearly to
// distance travelled.
#include <vector>

#include "engine/math/vector3.h"

namespace game {

class HermitSpline;

class UniformSpline {
 public:
  // Table points, with the first and the last repeated.
  std::vector<engine::math::Vector3> linearPoints;
  // The curve the table was built from.
  const HermitSpline* spline = nullptr;

  UniformSpline() = default;
  // Walks the curve with a parameter step of 1 / (10 * precision) and keeps about `precision`
  // points spaced just over length / precision apart.
  UniformSpline(const HermitSpline& spline, float precision);

  // Catmull-Rom through the table at t in [0, 1]: t = 0 is the first point, t = 1 the last point
  // before its repeat.
  engine::math::Vector3 GetPoint(float t) const;
};

}  // namespace game

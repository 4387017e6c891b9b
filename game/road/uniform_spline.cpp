/*
 * Walks a curve in small parameter steps to fill a table of points at near equal distances, then
 * interpolates that table so that a parameter in [0, 1] advances with distance. The constructor
 * samples the curve once; GetPoint afterwards reads only linearPoints.
 */
#include "game/road/uniform_spline.h"

#include <algorithm>
#include <cmath>

#include "game/road/hermit_spline.h"

namespace game {

using engine::math::Vector3;

UniformSpline::UniformSpline(const HermitSpline& s, float precision) : spline(&s) {
  const float step = 1.0f / (10.0f * precision);
  const float spacing = s.GetLength(step) / precision;
  // A little above the table size keeps the walk from reallocating.
  linearPoints.reserve(static_cast<std::size_t>(std::max(0.0f, precision)) + 8);

  Vector3 prev = s.GetNonUniformPoint(0);
  // The repeat gives the first section its outer control point; the one after the loop does so for
  // the last.
  linearPoints.push_back(prev);
  linearPoints.push_back(prev);
  float t = 0;
  for (;;) {
    Vector3 p = s.GetNonUniformPoint(t);
    // t <= 4 only guards against a curve that stops advancing.
    while (Vector3::Distance(p, prev) <= spacing && t <= 4) {
      t += step;
      p = s.GetNonUniformPoint(t);
    }
    linearPoints.push_back(p);
    if (t > 1) break;
    prev = p;
  }
  linearPoints.push_back(linearPoints.back());
}

Vector3 UniformSpline::GetPoint(float t) const {
  const int k = static_cast<int>(linearPoints.size());
  const int sections = k - 3;
  const float st = static_cast<float>(sections) * t;
  // The clamp lets t = 1 close the last section. With 13 points there are 10 sections: t = 0.25
  // gives i = 2 and u = 0.5, t = 1 gives i = 9 and u = 1.
  const int i = std::min(static_cast<int>(std::floor(st)), sections - 1);
  const float u = st - static_cast<float>(i);
  auto at = [&](int idx) -> const Vector3& {
    idx %= k;
    if (idx < 0) idx += k;
    return linearPoints[static_cast<std::size_t>(idx)];
  };
  return HermitSpline::Interpolate(at(i), at(i + 1), at(i + 2), at(i + 3), u);
}

}  // namespace game

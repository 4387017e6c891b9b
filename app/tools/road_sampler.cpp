/*
 * Walks the joined points of all road pieces, adding up segment lengths until the wanted distance
 * falls within one.
 */
#include "app/tools/road_sampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace app {

using engine::math::Vector3;

RoadSample SampleRoad(const GeneratedRoad& road, float distance) {
  constexpr float kDeg = 180 / 3.14159265358979f;
  std::vector<Vector3> all;
  for (const auto& p : road.pieces) all.insert(all.end(), p.begin(), p.end());
  if (all.size() < 2) return {all.empty() ? Vector3{} : all.front(), 0};
  float acc = 0;
  for (std::size_t i = 1; i < all.size(); ++i) {
    const Vector3 d = all[i] - all[i - 1];
    const float seg = d.magnitude();
    // Zero-length segments are skipped, as they have no direction and would divide by zero. A
    // negative distance gives the first point, one past the end the last.
    if (seg > 0 && acc + seg >= distance) {
      const float t = std::max(0.0f, distance - acc) / seg;
      return {Vector3::LerpUnclamped(all[i - 1], all[i], t), std::atan2(d.x, d.z) * kDeg};
    }
    acc += seg;
  }
  const Vector3 d = all.back() - all[all.size() - 2];
  return {all.back(), std::atan2(d.x, d.z) * kDeg};
}

}  // namespace app

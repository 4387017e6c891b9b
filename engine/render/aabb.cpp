/*
 * Grows a box to take in points and refits it after a transform.
 */
#include "engine/render/aabb.h"

#include <cmath>

namespace engine {

using math::Vector3;

void Aabb::Encapsulate(const Vector3& p) {
  min = Vector3::Min(min, p);
  max = Vector3::Max(max, p);
}

Aabb Aabb::Transformed(const math::Matrix4x4& m) const {
  Vector3 c = m.MultiplyPoint3x4(center());
  Vector3 e = extents();
  Vector3 r;
  for (int row = 0; row < 3; ++row) {
    // Absolute values add up each axis's reach, so rotation or mirroring cannot cancel it.
    r[row] = std::fabs(m.at(row, 0)) * e.x + std::fabs(m.at(row, 1)) * e.y + std::fabs(m.at(row, 2)) * e.z;
  }
  return {c - r, c + r};
}

}  // namespace engine

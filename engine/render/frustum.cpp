/*
 * Culls boxes against six planes taken from a view-projection matrix; the constructor fills
 * planes_ once, with normals pointing inwards.
 */
#include "engine/render/frustum.h"

#include <cmath>

namespace engine {

Frustum::Frustum(const math::Matrix4x4& m) {
  // Rows of the clip matrix combine into the planes -w <= x,y,z <= w.
  for (int i = 0; i < 3; ++i) {
    for (int s = 0; s < 2; ++s) {
      float* p = planes_[i * 2 + s];
      float sign = s == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) p[c] = m.at(3, c) + sign * m.at(i, c);
      float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      if (len > 0)
        for (int c = 0; c < 4; ++c) p[c] /= len;
    }
  }
}

bool Frustum::Intersects(const Aabb& b) const {
  math::Vector3 c = b.center(), e = b.extents();
  for (const auto& p : planes_) {
    float d = p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3];
    // The box's half-size along the normal: for plane x >= 0, centre -3 and extent 2 give -1,
    // outside; extent 4 passes.
    float r = std::fabs(p[0]) * e.x + std::fabs(p[1]) * e.y + std::fabs(p[2]) * e.z;
    if (d + r < 0) return false;
  }
  return true;
}

}  // namespace engine

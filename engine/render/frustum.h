#pragma once
// The six planes of a view-projection matrix, for culling boxes.
#include "engine/math/matrix4x4.h"
#include "engine/render/mesh.h"

namespace engine {

class Frustum {
 public:
  explicit Frustum(const math::Matrix4x4& viewProjection);
  // False only when the box is entirely outside one plane (conservative near the corners).
  bool Intersects(const Aabb& b) const;

 private:
  float planes_[6][4];  // a x + b y + c z + d >= 0 inside
};

}  // namespace engine

#pragma once
// Axis-aligned box in world or mesh space.
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace engine {

struct Aabb {
  math::Vector3 min{0, 0, 0};
  math::Vector3 max{0, 0, 0};
  math::Vector3 center() const { return (min + max) * 0.5f; }
  math::Vector3 extents() const { return (max - min) * 0.5f; }
  void Encapsulate(const math::Vector3& p);
  // The axis-aligned box around this box after an affine transform.
  Aabb Transformed(const math::Matrix4x4& m) const;
};

}  // namespace engine

/*
 * Registers the capsule component's fields and converts radius, height and axis into a Bullet
 * capsule. Shape and volume both go through Dimensions, so the mass weighting matches the solid
 * that is simulated, including its clamped sizes.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/sim_state.h"

namespace engine {

namespace {
const auto kReg = ComponentType<CapsuleCollider>("CapsuleCollider")
                      .Field("isTrigger", &CapsuleCollider::isTrigger)
                      .Field("center", &CapsuleCollider::center)
                      .Field("radius", &CapsuleCollider::radius)
                      .Field("height", &CapsuleCollider::height)
                      .Field("direction", &CapsuleCollider::direction);

// Radius scale: the larger of the two axes across the capsule; length scale: its own axis.
void Dimensions(const CapsuleCollider& c, const math::Vector3& scale, float& r, float& cylinder) {
  int axis = std::clamp(c.direction, 0, 2);
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != axis) across = std::max(across, std::fabs(scale[i]));
  r = std::max(std::fabs(c.radius) * across, 1e-3f);
  float h = std::fabs(c.height * scale[axis]);
  // Radius 0.5 and height 2 leave a straight part of 1. A height below the diameter leaves 0, so
  // the capsule becomes a sphere and ends up taller than asked.
  cylinder = std::max(h - 2 * r, 0.0f);
}
}  // namespace

std::unique_ptr<CollisionShape> CapsuleCollider::BuildShape(const math::Vector3& scale, math::Vector3& offset,
                                                            bool) {
  offset = math::Vector3::Scale(center, scale);
  float r, cyl;
  Dimensions(*this, scale, r, cyl);
  // Bullet's capsules take the distance between the cap centres, so the straight part is passed
  // and not the full height.
  switch (std::clamp(direction, 0, 2)) {
    case 0:
      return CollisionShape::Of(std::make_unique<btCapsuleShapeX>(r, cyl));
    case 2:
      return CollisionShape::Of(std::make_unique<btCapsuleShapeZ>(r, cyl));
    default:
      return CollisionShape::Of(std::make_unique<btCapsuleShape>(r, cyl));
  }
}

Collider::Signature CapsuleCollider::ShapeSignature() const {
  return {center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0, 0};
}

float CapsuleCollider::Volume(const math::Vector3& scale) const {
  float r, cyl;
  Dimensions(*this, scale, r, cyl);
  // Cylinder plus the two caps as one sphere: r = 0.5 and cyl = 1 give about 1.31.
  return math::Mathf::PI * r * r * (cyl + 4.0f / 3.0f * r);
}

}  // namespace engine

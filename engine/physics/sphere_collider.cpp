/*
 * Turns a centre and radius into a Bullet sphere and into the numbers that describe it. A sphere
 * cannot stretch, so shape and volume both scale the radius by the largest absolute axis of the
 * scale.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/sim_state.h"

namespace engine {

namespace {
const auto kReg = ComponentType<SphereCollider>("SphereCollider")
                      .Field("isTrigger", &SphereCollider::isTrigger)
                      .Field("center", &SphereCollider::center)
                      .Field("radius", &SphereCollider::radius);

float MaxAxis(const math::Vector3& s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
}  // namespace

std::unique_ptr<CollisionShape> SphereCollider::BuildShape(const math::Vector3& scale, math::Vector3& offset,
                                                           bool) {
  offset = math::Vector3::Scale(center, scale);
  // Radius 0.5 at scale (1, -3, 2) gives 1.5 m. The 1 mm floor keeps a zero radius or scale from
  // making an empty sphere.
  return CollisionShape::Of(
      std::make_unique<btSphereShape>(std::max(std::fabs(radius) * MaxAxis(scale), 1e-3f)));
}

Collider::Signature SphereCollider::ShapeSignature() const {
  return {center.x, center.y, center.z, radius, 0, 0, 0, 0};
}

float SphereCollider::Volume(const math::Vector3& scale) const {
  float r = std::fabs(radius) * MaxAxis(scale);
  return 4.0f / 3.0f * math::Mathf::PI * r * r * r;
}

}  // namespace engine

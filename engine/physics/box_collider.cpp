/*
 * Registers the box component's fields with the component registry and turns centre and size into
 * a Bullet box, a change signature and a volume. Scale is applied axis by axis, and the scaled
 * centre is returned as an offset instead of being built into the shape.
 */
#include "engine/physics/box_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/sim_state.h"

namespace engine {

namespace {
const auto kReg = ComponentType<BoxCollider>("BoxCollider")
                      .Field("isTrigger", &BoxCollider::isTrigger)
                      .Field("center", &BoxCollider::center)
                      .Field("size", &BoxCollider::size);
}  // namespace

std::unique_ptr<CollisionShape> BoxCollider::BuildShape(const math::Vector3& scale, math::Vector3& offset,
                                                        bool) {
  offset = math::Vector3::Scale(center, scale);
  math::Vector3 half = math::Vector3::Scale(size, scale) * 0.5f;
  // Mirrored scales give negative halves, hence fabs; the 1 mm floor keeps a flat box from having
  // no thickness.
  half = {std::max(std::fabs(half.x), 1e-3f), std::max(std::fabs(half.y), 1e-3f),
          std::max(std::fabs(half.z), 1e-3f)};
  auto shape = std::make_unique<btBoxShape>(bt::ToBt(half));
  // Keep the margin inside thin boxes so they do not grow.
  shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
  return CollisionShape::Of(std::move(shape));
}

Collider::Signature BoxCollider::ShapeSignature() const {
  // The two zeros pad the signature to its fixed eight entries.
  return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0};
}

float BoxCollider::Volume(const math::Vector3& scale) const {
  math::Vector3 s = math::Vector3::Scale(size, scale);
  return std::fabs(s.x * s.y * s.z);
}

}  // namespace engine

#pragma once
#include "engine/core/component_registry.h"
#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  TORBAKK_COMPONENT(SphereCollider)
  math::Vector3 center;  // m, local
  float radius = 0.5f;   // m, scaled by the largest axis of the object's scale

 public:
  std::unique_ptr<CollisionShape> BuildShape(const math::Vector3& scale, math::Vector3& offset,
                                             bool forBody) override;
  Signature ShapeSignature() const override;
  float Volume(const math::Vector3& scale) const override;
};

}  // namespace engine

#pragma once
#include "engine/core/component_registry.h"
#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  TORBAKK_COMPONENT(CapsuleCollider)
  math::Vector3 center;  // m, local
  float radius = 0.5f;   // m
  float height = 2;      // m, end to end including the caps
  int direction = 1;     // axis of the height: 0 x, 1 y, 2 z

 public:
  std::unique_ptr<CollisionShape> BuildShape(const math::Vector3& scale, math::Vector3& offset,
                                             bool forBody) override;
  Signature ShapeSignature() const override;
  float Volume(const math::Vector3& scale) const override;
};

}  // namespace engine

/*
 * Declares a box collider whose centre and size stay in local units, with the object's scale
 * passed in when a shape or volume is asked for and so absent from the signature.
 */
#pragma once
#include "engine/core/component_registry.h"
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  TORBAKK_COMPONENT(BoxCollider)
  math::Vector3 center;                       // m, local
  math::Vector3 size = math::Vector3::one();  // m, local, before the object's scale

 public:
  std::unique_ptr<CollisionShape> BuildShape(const math::Vector3& scale, math::Vector3& offset,
                                             bool forBody) override;
  Signature ShapeSignature() const override;
  float Volume(const math::Vector3& scale) const override;
};

}  // namespace engine

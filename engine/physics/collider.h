#pragma once
// Base of every collision shape component. A collider under a Rigidbody (on its object or a
// child) becomes part of that body's compound shape; a collider with no body above it is static.
// Triggers get their own non-solid object that follows the collider's transform.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {

class Rigidbody;
struct ColliderState;
struct CollisionShape;

// Axis-aligned box in world space.
struct Bounds {
  math::Vector3 center;
  math::Vector3 extents;  // half size
  math::Vector3 min() const { return center - extents; }
  math::Vector3 max() const { return center + extents; }
  math::Vector3 size() const { return extents * 2; }
  bool Contains(const math::Vector3& p) const;
  bool Intersects(const Bounds& o) const;
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;

  // The body this collider moves with, null when static.
  Rigidbody* attachedRigidbody() const;
  // World-space bounding box (an empty box at the object when not in the physics world).
  Bounds bounds() const;
  std::uint64_t id() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Used by the physics module when it builds the collider.
  using Signature = std::array<float, 8>;
  // The shape in the collider object's space with the object's world scale applied; `offset` is
  // where its origin sits in that (unscaled) space.
  virtual std::unique_ptr<CollisionShape> BuildShape(const math::Vector3& scale, math::Vector3& offset,
                                                     bool forBody) = 0;
  // Shape parameters: a change triggers a rebuild.
  virtual Signature ShapeSignature() const = 0;
  // Volume for the automatic centre of mass, m^3.
  virtual float Volume(const math::Vector3& scale) const = 0;

  // The simulation's own state, for the physics module.
  ColliderState& sim() const { return *sim_; }

 private:
  std::uint64_t id_;
  std::unique_ptr<ColliderState> sim_;
};

}  // namespace engine

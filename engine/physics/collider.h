#pragma once
// Base of every collision shape component. A collider under a Rigidbody (on its object or a
// child) becomes part of that body's compound shape; a collider with no body above it is static.
// Triggers get their own non-solid object that follows the collider's transform.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class Rigidbody;
class Physics;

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

// What Bullet's user pointer leads to, for every collision object we create.
struct PhysicsObjectInfo {
  Rigidbody* body = nullptr;     // the body this object belongs to (compound or attached trigger)
  Collider* collider = nullptr;  // the single collider of a static or trigger object
  bool trigger = false;
  bool dynamic = false;  // a non-kinematic body
  int layer = 0;         // layer the broadphase pairs were filtered with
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

 protected:
  using Signature = std::array<float, 8>;
  // The shape in the collider object's space with the object's world scale applied; `offset` is
  // where its origin sits in that (unscaled) space.
  virtual std::unique_ptr<btCollisionShape> BuildShape(const math::Vector3& scale, math::Vector3& offset,
                                                       bool forBody) = 0;
  // Shape parameters: a change triggers a rebuild.
  virtual Signature ShapeSignature() const = 0;
  // Volume for the automatic centre of mass, m^3.
  virtual float Volume(const math::Vector3& scale) const = 0;

 private:
  friend class Physics;
  friend class Rigidbody;
  std::uint64_t id_;
  bool registered_ = false;
  Ref<Rigidbody> owner_;  // set while part of a body or attached to one as a trigger
  bool inCompound_ = false;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // static or trigger object
  PhysicsObjectInfo info_;
  Signature builtSignature_{};
  bool builtTrigger_ = false;
  math::Vector3 builtScale_;
  math::Vector3 offset_;
  math::Vector3 riderPos_;  // trigger riding on a body: pose in the body's frame this step
  math::Quaternion riderRot_;
  std::uint64_t syncedVersion_ = ~0ull;  // transform version the static/trigger object matches
};

}  // namespace engine

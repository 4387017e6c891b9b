#pragma once
// Simulation state of the physics components, private to the physics module. The components keep
// their settings (what scenes and game code write); everything the simulation derives, caches or
// owns in Bullet lives here, behind each component's sim().
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"

class btTriangleIndexVertexArray;
struct btTriangleInfoMap;

namespace engine {

class Rigidbody;

// What Bullet's user pointer leads to, for every collision object we create.
struct PhysicsObjectInfo {
  Rigidbody* body = nullptr;     // the body this object belongs to (compound or attached trigger)
  Collider* collider = nullptr;  // the single collider of a static or trigger object
  bool trigger = false;
  bool dynamic = false;  // a non-kinematic body
  int layer = 0;         // layer the broadphase pairs were filtered with
};

// A built collision shape with the data it points into.
struct CollisionShape {
  // The shared mesh whose tree, edges and triangles the shape uses; declared first to outlive it.
  std::shared_ptr<CollisionShape> source;
  // Triangle data of a mesh shape; declared before the shape so they outlive it.
  std::vector<float> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btTriangleInfoMap> edges;
  std::unique_ptr<btCollisionShape> shape;

  static std::unique_ptr<CollisionShape> Of(std::unique_ptr<btCollisionShape> s);
  ~CollisionShape();
};

struct RigidbodyState {
  bool registered = false;
  bool autoCenterOfMass = true;
  math::Vector3 centerOfMass;  // local to the object, unscaled
  bool massWarned = false;

  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> emptyShape;
  std::vector<Collider*> children;  // compound child i -> collider
  PhysicsObjectInfo info;

  // Applied in every substep of the next step, then cleared.
  math::Vector3 force;
  math::Vector3 torque;
  // State kept while not in the physics world, applied when the body is built.
  math::Vector3 pendingVelocity;
  math::Vector3 pendingAngularVelocity;
  bool pendingSleep = false;
  bool parked = false;  // moved by its object without waking, see Rigidbody::SetParked

  // Pose bookkeeping.
  std::uint64_t syncedVersion = ~0ull;  // transform version matching the body
  bool hasMoveTarget = false;
  math::Vector3 movePosition;
  math::Quaternion moveRotation;
  bool moveRotationSet = false;
  bool movePositionSet = false;
  // Settings as last handed to Bullet, to notice changes.
  float appliedMass = -1;
  float appliedDrag = -1, appliedAngularDrag = -1;
  bool appliedGravity = true;
  int appliedConstraints = -1;  // as int, -1 before the first apply
  math::Vector3 lastGoodPosition;
  math::Quaternion lastGoodRotation;
  math::Vector3 stepStartVelocity;  // before the current substep, for contact relative speeds
  math::Vector3 stepStartAngular;
  math::Vector3 substepStartPosition;  // centre of mass before the substep, for the sweep
  float sweepRadius = 0;               // m, the probe's; 0: no sweep
  float sweepTravel = 0;               // m per substep from which the probe is swept
  math::Vector3 kinFrom, kinTo;        // kinematic centre-of-mass path over the current step
  math::Quaternion kinFromRot, kinToRot;
  bool dirty = true;  // compound needs rebuilding
};

struct ColliderState {
  bool registered = false;
  Ref<Rigidbody> owner;  // set while part of a body or attached to one as a trigger
  bool inCompound = false;
  std::unique_ptr<CollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static or trigger object
  PhysicsObjectInfo info;
  Collider::Signature builtSignature{};
  bool builtTrigger = false;
  math::Vector3 builtScale;
  math::Vector3 offset;
  math::Vector3 riderPos;  // trigger riding on a body: pose in the body's frame this step
  math::Quaternion riderRot;
  std::uint64_t syncedVersion = ~0ull;  // transform version the static/trigger object matches
};

struct JointState {
  bool registered = false;
  bool broken = false;
  bool warnedMissing = false;
  bool wasConnected = false;  // a body was given once: losing it is an error, never having one is not
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  Rigidbody* builtBody = nullptr;
  Rigidbody* builtConnected = nullptr;
  const Rigidbody* configuredFor = nullptr;  // connected body the auto anchor was computed for
};

struct WheelState {
  bool registered = false;
  bool radiusWarned = false;
  Ref<Rigidbody> body;
  // Mount relative to the body's centre of mass frame, refreshed once per step.
  math::Vector3 mountPos;
  math::Quaternion mountRot;
  // World mount pose in the current substep.
  math::Vector3 worldMount;
  math::Quaternion worldMountRot;
  // The steering turn about the mount's up, kept for the steer angle it was worked out for (the
  // angle changes between steps, not between substeps).
  std::uint32_t steerBits = 0x7fc00000u;  // a NaN's: no angle is kept yet
  math::Quaternion steerTurn;
  float sprungMass = 0;
  float angularVelocity = 0;  // rad/s about the axle
  float rollAngle = 0;        // deg
  float compression = 0;
  bool grounded = false;
  WheelHit hit;
  Ref<Rigidbody> groundBody;
};

}  // namespace engine

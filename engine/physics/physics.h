#pragma once
// The physics world of one World, over Bullet. Each fixed step (after FixedUpdate) it steps the
// simulation once, in `substeps` internal steps with wheel forces computed in each, then writes
// body poses to transforms and delivers trigger and collision callbacks.
//
// Callbacks go to every component (enabled or not) of each collider's object and, for a child
// collider, of its body's object. Enter is raised once per collider pair until the pair
// separates, stay every step while touching, exit on separation. A collider that is disabled,
// deactivated or removed ends its pairs silently: neither side gets an exit, and inactive objects
// get nothing. Trigger pairs need a body (dynamic or kinematic) on at least one side.
//
// Shapes are rebuilt when a collider's fields change, when colliders or bodies come and go, and
// when a static collider's scale changes; a child collider moved relative to its body keeps its
// old place in the compound until the next rebuild.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

class Collider;
class GameObject;
class Joint;
class Rigidbody;
class Transform;
class WheelCollider;
class BodyBuilder;
class BulletWorld;
class ContactTracker;
class WheelSet;

struct RaycastHit {
  math::Vector3 point;
  math::Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject() const;
  Transform* transform() const;
};

struct DebugLine {
  math::Vector3 from;
  math::Vector3 to;
  math::Color color;
};

class Physics : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::Physics;
  static constexpr std::uint32_t DefaultRaycastLayers = ~(1u << layers::IgnoreRaycast);

  explicit Physics(World& world);
  ~Physics() override;

  void OnPhysicsStep(float dt) override;
  void OnFrameStart() override { stepMillisecondsThisFrame_ = 0; }
  // Wall time spent in physics steps (all substeps and callbacks) during the current frame.
  double stepMillisecondsThisFrame() const { return stepMillisecondsThisFrame_; }
  // Contact searches of bodies against static meshes made and skipped since the start.
  std::uint64_t meshContactSearches() const;
  std::uint64_t meshContactSearchesSkipped() const;
  // Times Bullet's memory went to the heap since the start (its small blocks come from a pool).
  static std::uint64_t bulletHeapAllocations();

  // Nearest hit along the ray among non-trigger colliders on the mask's layers.
  static bool Raycast(const math::Vector3& origin, const math::Vector3& direction, float maxDistance,
                      std::uint32_t layerMask, RaycastHit& hit);
  static bool Raycast(const math::Vector3& origin, const math::Vector3& direction, RaycastHit& hit,
                      float maxDistance = math::Mathf::Infinity,
                      std::uint32_t layerMask = DefaultRaycastLayers);
  static math::Vector3 gravity();
  static void SetGravity(const math::Vector3& g);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  // Lines collected during the last step while debug drawing is on: collider wireframes, contact
  // points with their normals, wheel rays.
  static const std::vector<DebugLine>& DebugLines();
  static void SetDebugDrawEnabled(bool enabled);
  static bool debugDrawEnabled();

  // The same on this instance.
  bool Cast(const math::Vector3& origin, const math::Vector3& direction, float maxDistance,
            std::uint32_t layerMask, RaycastHit& hit);
  math::Vector3 gravityVector() const { return gravity_; }
  void SetGravityVector(const math::Vector3& g);
  void SetIgnoreLayerCollision(int a, int b, bool ignore);
  bool IgnoresLayerCollision(int a, int b) const;
  bool LayersCollide(int a, int b) const { return (collisionMask_[a & 31] >> (b & 31)) & 1u; }
  std::uint32_t CollisionMaskOf(int layer) const { return collisionMask_[layer & 31]; }
  const std::vector<DebugLine>& debugLines() const { return debugLines_; }
  void SetDebugDraw(bool enabled) { debugDraw_ = enabled; }
  bool debugDraw() const { return debugDraw_; }
  bool lastSubstep() const { return lastSubstep_; }
  void AddDebugLine(const math::Vector3& from, const math::Vector3& to, const math::Color& color);

  int substeps = 3;             // internal steps per fixed step
  float maxLinearSpeed = 500;   // m/s; beyond this a body is reported and reset
  float maxAngularSpeed = 200;  // rad/s
  // Skips the contact search of a body against a static mesh while it is provably clear of it;
  // the results are the same either way (off only to compare).
  bool skipClearContacts = true;

  // Applies pending structural changes (bodies, colliders, joints) now.
  void Flush();

  // Registration from components.
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);
  void AddWheel(WheelCollider* w);
  void RemoveWheel(WheelCollider* w);
  void MarkDirty();

  World& world() { return world_; }
  std::size_t bodyCount() const;
  // Counts bodies and wheels added and removed, so cached lookups know when to look again.
  std::uint64_t bodiesVersion() const { return bodiesVersion_; }

  // The parts of the step, for each other (private to the physics module).
  BulletWorld& bullet() { return *bullet_; }
  BodyBuilder& builder() { return *builder_; }
  bool stepping() const { return stepping_; }

 private:
  std::uint64_t bodiesVersion_ = 0;
  void PullTransforms();
  void PushTransforms();
  void Substep(float h, float fraction, int index);
  void SweepFastBodies();
  void GuardBodies();

  World& world_;
  double stepMillisecondsThisFrame_ = 0;
  math::Vector3 gravity_{0, -9.81f, 0};
  std::uint32_t collisionMask_[32];
  bool debugDraw_ = false;
  bool stepping_ = false;
  bool lastSubstep_ = false;
  std::vector<DebugLine> debugLines_;
  // Declared in the order they are built; the Bullet world outlives the parts that fill it.
  std::unique_ptr<BulletWorld> bullet_;
  std::unique_ptr<BodyBuilder> builder_;
  std::unique_ptr<ContactTracker> contacts_;
  std::unique_ptr<WheelSet> wheels_;
};

}  // namespace engine

#pragma once
// Builds and rebuilds what the physics world holds: compound bodies from their colliders, loose
// static and trigger objects, and joints; notices changed settings and hands them to Bullet.
// Private to the physics module.
#include <LinearMath/btTransform.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class BulletWorld;
class Collider;
class GameObject;
class Joint;
class Physics;
class Rigidbody;

class BodyBuilder {
 public:
  BodyBuilder(Physics& physics, BulletWorld& bullet);
  ~BodyBuilder();

  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);
  void MarkDirty() { dirty_ = true; }

  // Applies pending structural changes now.
  void Flush();
  // Counts flushes that had changes to apply.
  std::uint64_t flushes() const { return flushes_; }
  // Notices changed settings: shapes and triggers (rebuilt at the next flush), layers (pairs
  // filtered again), mass, drag, gravity, constraints and joint connections.
  void DetectChanges();
  // Removes joints Bullet has broken.
  void CheckJoints();
  // After the filter changed: every pair is found and filtered anew.
  void RefilterAll();

  // Counts static and trigger objects built and dropped, so what was gathered from them is known
  // to be current.
  std::uint64_t looseVersion() const { return looseVersion_; }

  const std::vector<Rigidbody*>& bodies() const { return bodies_; }
  // The registered body on this very object, if any: what a wheel or collider looks for up its
  // parents each time bodies change, found without testing every component's type.
  Rigidbody* RegisteredBodyOn(const GameObject& go) const {
    auto it = bodyOn_.find(&go);
    return it == bodyOn_.end() ? nullptr : it->second;
  }
  const std::vector<Collider*>& colliders() const { return colliders_; }
  const std::vector<Joint*>& joints() const { return joints_; }

 private:
  void RebuildBody(Rigidbody* rb);
  void DetachBody(Rigidbody* rb);
  void BuildJoint(Joint* j);
  void DestroyJoint(Joint* j);
  void BuildLoose(Collider* c);  // static or trigger object
  void DropLoose(Collider* c);
  Rigidbody* DesiredOwner(Collider* c) const;

  Physics& physics_;
  BulletWorld& bullet_;
  bool dirty_ = true;
  std::uint64_t looseVersion_ = 0;
  std::uint64_t flushes_ = 0;
  std::vector<Rigidbody*> bodies_;
  std::unordered_map<const GameObject*, Rigidbody*> bodyOn_;
  std::vector<Collider*> colliders_;
  std::vector<Joint*> joints_;
  std::vector<Collider*> rebuildKids_;  // RebuildBody's lists, kept between calls
  std::vector<btTransform> rebuildPoses_;
};

}  // namespace engine

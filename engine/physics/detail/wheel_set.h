#pragma once
// The wheels of the physics world, grouped by body: once per step it finds each wheel's body and
// mount and shares the body's mass among its wheels (the sprung masses); in every substep it
// runs each wheel's suspension and tyre. Private to the physics module.
#include <cstdint>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/detail/wheel_ground_cache.h"

class btCollisionObject;

namespace engine {

class Joint;
class Physics;
class Rigidbody;
class WheelCollider;

class WheelSet {
 public:
  explicit WheelSet(Physics& physics) : physics_(physics) {}

  void Add(WheelCollider* w);
  void Remove(WheelCollider* w);
  // Once per step of `stepSeconds`, before the substeps: bodies, mounts, ray exclusions and
  // sprung masses.
  void Prepare(const std::vector<Joint*>& joints, float stepSeconds);
  // Suspension and tyre forces of every wheel for one substep of h seconds.
  void Substep(float h);
  void Clear();

 private:
  struct Group {
    Rigidbody* body;
    int first, count;
    // The wheel rays skip the body itself and the bodies jointed to it.
    const btCollisionObject* skip[8];
    int skipCount;
  };

  // Least-norm load shares of sorted_[i, k) about the body's centre of mass.
  void SpreadSprungMass(int i, int k, const Rigidbody& rb);
  // `bodyRot` is the wheel's body's rotation, the same for every wheel of a group in a substep.
  void Simulate(WheelCollider& wheel, float h, const btCollisionObject* const* skip, int skipCount,
                WheelGroundCache& near, const math::Quaternion& bodyRot);
  // Gathers the static ground near the group's wheel rays for the whole step: each ray's box now,
  // grown by how far the body can carry it in one step.
  void GatherGround(const Group& g);

  Physics& physics_;
  std::vector<WheelCollider*> wheels_;
  std::vector<WheelCollider*> sorted_;    // by body
  std::vector<WheelGroundCache> ground_;  // per entry of sorted_, for the current step
  // Each group's gathered ground, shared out to its wheels, by the group's first entry of sorted_;
  // what it holds of the meshes serves any group whose boxes lie inside it.
  std::vector<WheelGroundCache> groupGround_;
  std::vector<Group> groups_;
  float stepSeconds_ = 0;
  float travel_ = 0;  // m, farthest a body's centre moves in this step, but for those in sent_
  std::vector<WheelGroundCache::Sent> sent_;
  std::uint64_t bodiesVersion_ = ~std::uint64_t{0}, hierarchyVersion_ = ~std::uint64_t{0};
};

}  // namespace engine

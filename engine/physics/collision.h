#pragma once
// What a collision callback receives about the other side of a touching pair.
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vector3.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
  math::Vector3 point;   // world, midway between the two surfaces
  math::Vector3 normal;  // world, points from the other collider toward this one
  float separation = 0;  // m, negative when penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// Handed to OnCollisionEnter/Stay/Exit on the components of one side; describes the other side.
struct Collision {
  math::Vector3 relativeVelocity;      // m/s, this side's contact velocity minus the other's
  std::vector<ContactPoint> contacts;  // empty on exit
  Collider* collider = nullptr;        // the other side's collider
  Rigidbody* rigidbody = nullptr;      // the other side's body, null for a static collider
  GameObject* gameObject = nullptr;    // the other side's collider object
};

}  // namespace engine

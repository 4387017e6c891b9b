#pragma once
// Tracks touching collider pairs across physics steps and delivers trigger and collision
// enter/stay/exit callbacks. Private to the physics module.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "engine/physics/collision.h"

class btCollisionDispatcher;
class btPersistentManifold;

namespace engine {

class Collider;

class ContactTracker {
 public:
  explicit ContactTracker(btCollisionDispatcher& dispatcher);

  // Starts collecting the contacts of a new step.
  void BeginStep() {
    raw_.clear();
    restingAtStart_.clear();
  }
  // Records the touching points Bullet holds after a substep. After the first substep the
  // manifolds of two sleeping or static sides may be passed over: Bullet leaves them as they are,
  // and a step's events read only a pair's first and last points. A manifold resting since the
  // first substep is not read again in the last: its first points are its last ones.
  void Gather(int substep, bool all);
  // Groups this step's contacts by pair, compares with the last step's pairs and raises the
  // callbacks.
  void Deliver();
  // Drops the pairs of a collider leaving the world: neither side hears an exit.
  void Forget(const Collider* c);

 private:
  // One touching collider pair seen in a substep; grouped by pair after the step.
  struct RawContact {
    std::uint64_t idA, idB;
    Collider* a;
    Collider* b;
    int substep;
    std::uint32_t order;  // gathered in this order within the step: the last key of the sort
    bool trigger;
    math::Vector3 point, normal;  // normal points from b toward a
    float separation;
    math::Vector3 relativeVelocity;  // a minus b, before the substep
  };
  struct Event {
    enum Kind { Enter, Stay, Exit } kind;
    bool trigger;
    Ref<Collider> a, b;
    math::Vector3 relativeVelocity;
    int firstContact, contactCount;
  };
  // A pair touching after the last step.
  struct Pair {
    std::uint64_t idA, idB;
    bool trigger;
    Ref<Collider> a, b;
  };

  void DeliverSide(int eventIndex, Collider* self, Collider* other, bool flip);

  btCollisionDispatcher& dispatcher_;
  std::vector<RawContact> raw_;
  std::vector<ContactPoint> contacts_;  // grouped contacts of this step's events
  std::vector<Event> events_;
  std::vector<Pair> pairs_, nextPairs_;  // sorted by (idA, idB)
  Collision scratch_;
  std::vector<Ref<Component>> targets_;
  std::vector<const btPersistentManifold*> restingAtStart_;  // both sides asleep or static
};

}  // namespace engine

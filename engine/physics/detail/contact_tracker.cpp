/*
 * Turns the contact points Bullet holds after each substep into enter, stay and exit callbacks per
 * collider pair. Gather appends the touching points of a substep to a raw list, with the collider
 * of smaller id first. Deliver sorts that list, merges it with the sorted pairs of the last step
 * to decide what began, goes on or ended, and then calls the components of both sides. A step runs
 * BeginStep, Gather for its substeps counting from 0, then Deliver. Callbacks may destroy objects
 * or take colliders out of the world, so events, pairs and targets hold Refs that are looked up
 * again before use.
 */
#include "engine/physics/detail/contact_tracker.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/bullet_world.h"
#include "engine/physics/detail/sim_state.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Manifold points closer than this count as touching; a resting contact hovers around zero.
constexpr float kTouchDistance = 0.02f;

// Zero when the object has no live body, so static geometry counts as standing still.
math::Vector3 PointVelocity(const PhysicsObjectInfo* info, const math::Vector3& point) {
  if (!info || !info->body || !info->body->Live()) return {};
  return info->body->GetPointVelocity(point);
}

// Room for the contacts and pairs of a busy step, so their first growth does not fall in a frame.
constexpr std::size_t kTypicalContacts = 256;
constexpr std::size_t kTypicalPairs = 64;
constexpr std::size_t kTypicalTargets = 16;

}  // namespace

ContactTracker::ContactTracker(btCollisionDispatcher& dispatcher) : dispatcher_(dispatcher) {
  raw_.reserve(kTypicalContacts);
  contacts_.reserve(kTypicalContacts);
  events_.reserve(kTypicalPairs);
  pairs_.reserve(kTypicalPairs);
  nextPairs_.reserve(kTypicalPairs);
  scratch_.contacts.reserve(kTypicalContacts);
  targets_.reserve(kTypicalTargets);
  restingAtStart_.reserve(kTypicalPairs);
}

// The erase keeps the order of the remaining pairs, which the merge in Deliver relies on. It may
// run from inside a callback: by then Deliver has swapped in the new pairs and walks only its
// event list. If the collider touches the same partner in a later step, that counts as a new
// Enter.
void ContactTracker::Forget(const Collider* c) {
  std::uint64_t id = c->id();
  pairs_.erase(
      std::remove_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) { return p.idA == id || p.idB == id; }),
      pairs_.end());
}

void ContactTracker::Gather(int substep, bool all) {
  auto& d = dispatcher_;
  const int count = d.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const bool resting = !m->getBody0()->isActive() && !m->getBody1()->isActive();
    // At substep 0 a resting manifold is noted and still read below, so a sleeping pair keeps
    // getting its Stay. Later it is passed over, except that with `all` set, one that came to rest
    // during the step is read, since its last points are not in the list yet.
    if (resting) {
      if (substep == 0) {
        restingAtStart_.push_back(m);
      } else if (!all ||
                 std::find(restingAtStart_.begin(), restingAtStart_.end(), m) != restingAtStart_.end()) {
        // Resting at the first substep and now, so in between too (a woken body stays awake for
        // longer than a step): Bullet has not touched the points gathered then.
        continue;
      }
    }
    auto* i0 = InfoOf(m->getBody0());
    auto* i1 = InfoOf(m->getBody1());
    if (!i0 || !i1) continue;
    const bool trigger = i0->trigger || i1->trigger;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      float dist = static_cast<float>(p.getDistance());
      // A trigger needs real overlap, a solid pair only near contact: a gap of 0.01 is kept for
      // two solid colliders and dropped when either side is a trigger.
      if (dist > (trigger ? 0.0f : kTouchDistance)) continue;
      // One Bullet object may carry several colliders, so the pair is made of the children the
      // point lies on, not of the two bodies.
      Collider* c0 = ChildCollider(*i0, p.m_index0);
      Collider* c1 = ChildCollider(*i1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      RawContact rc;
      // Halfway between the two surface points, so it does not depend on which side Bullet calls
      // A.
      rc.point = bt::FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      rc.normal = bt::FromBt(p.m_normalWorldOnB);
      rc.separation = dist;
      rc.trigger = trigger;
      rc.substep = substep;
      rc.order = static_cast<std::uint32_t>(raw_.size());
      // Velocities from before the substep: the solver has already separated the pair.
      auto pre = [&](const PhysicsObjectInfo* info) -> math::Vector3 {
        if (!info->body || !info->body->Live()) return {};
        Rigidbody* rb = info->body;
        // A kinematic body is not pushed by the solver, so its current velocity serves.
        if (rb->isKinematic()) return PointVelocity(info, rc.point);
        math::Vector3 r = rc.point - bt::FromBt(rb->sim().body->getCenterOfMassPosition());
        // Velocity at the point is the linear part plus spin cross arm, with the arm taken from
        // the centre of mass.
        return rb->sim().stepStartVelocity + math::Vector3::Cross(rb->sim().stepStartAngular, r);
      };
      rc.relativeVelocity = pre(i0) - pre(i1);
      // Bullet may hold the two bodies in either order, so the smaller id goes first and one pair
      // has one key. With ids 9 and 4 the sides swap to (4, 9), and the normal and relative
      // velocity change sign, keeping "from b toward a" and "a minus b" true.
      if (c0->id() < c1->id()) {
        rc.idA = c0->id(), rc.idB = c1->id(), rc.a = c0, rc.b = c1;
      } else {
        rc.idA = c1->id(), rc.idB = c0->id(), rc.a = c1, rc.b = c0;
        rc.normal = -rc.normal;
        rc.relativeVelocity = -rc.relativeVelocity;
      }
      raw_.push_back(rc);
    }
  }
}

void ContactTracker::Deliver() {
  auto& raw = raw_;
  auto& prev = pairs_;
  auto& next = nextPairs_;
  auto& contacts = contacts_;
  auto& events = events_;
  next.clear();
  contacts.clear();
  events.clear();
  // A total order: a pair's points keep the order Bullet's manifolds hold them in, so which point
  // comes first (what the callbacks read) never depends on the sort.
  std::sort(raw.begin(), raw.end(), [](const RawContact& x, const RawContact& y) {
    if (x.idA != y.idA) return x.idA < y.idA;
    if (x.idB != y.idB) return x.idB < y.idB;
    if (x.substep != y.substep) return x.substep < y.substep;
    return x.order < y.order;
  });
  // Index of the first pair of the last step not yet matched or ended. Both lists ascend by (idA,
  // idB), so one pass does it. With previous pairs (1,2), (1,5), (3,4) and contacts for (1,5),
  // (2,6), the events are Exit (1,2), Stay (1,5), Enter (2,6), Exit (3,4).
  std::size_t pi = 0;
  auto key = [](std::uint64_t a, std::uint64_t b) { return std::pair(a, b); };
  auto exitUpTo = [&](std::uint64_t a, std::uint64_t b) {
    // Previous pairs ordered before (a, b) have separated.
    while (pi < prev.size() && key(prev[pi].idA, prev[pi].idB) < key(a, b)) {
      const auto& p = prev[pi++];
      // A pair with a destroyed collider is passed without an event. An Exit carries no contacts
      // and zero relative velocity.
      if (p.a && p.b) events.push_back({Event::Exit, p.trigger, p.a, p.b, {}, 0, 0});
    }
  };
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t k = i;
    while (k < raw.size() && raw[k].idA == raw[i].idA && raw[k].idB == raw[i].idB) ++k;
    const auto& first = raw[i];
    exitUpTo(first.idA, first.idB);
    // exitUpTo has consumed the smaller keys, so the pair at `pi` is either this one or a later
    // one.
    bool existed = pi < prev.size() && prev[pi].idA == first.idA && prev[pi].idB == first.idB;
    if (existed) ++pi;
    // The contacts handed out are those of the last substep the pair was seen in, while the
    // relative velocity comes from its first point. For points in substeps 0, 0, 1, 3, 3 the list
    // has the two from 3 and the velocity is from the first at 0.
    int lastSub = raw[k - 1].substep;
    int start = static_cast<int>(contacts.size());
    for (std::size_t q = i; q < k; ++q)
      if (raw[q].substep == lastSub)
        contacts.push_back({raw[q].point, raw[q].normal, raw[q].separation, raw[q].a, raw[q].b});
    next.push_back({first.idA, first.idB, first.trigger, first.a, first.b});
    events.push_back({existed ? Event::Stay : Event::Enter, first.trigger, next.back().a, next.back().b,
                      first.relativeVelocity, start, static_cast<int>(contacts.size()) - start});
    i = k;
  }
  // The largest possible key ends the pairs left over after the last contact, or all of them when
  // nothing touches.
  exitUpTo(~0ull, ~0ull);
  // Swapped before the first callback, so that a Forget made from one edits the list the next step
  // compares with.
  prev.swap(next);

  for (std::size_t e = 0; e < events.size(); ++e) {
    Collider* a = events[e].a.get();
    Collider* b = events[e].b.get();
    // An earlier callback in this loop may have destroyed or unregistered either collider; the
    // event is then dropped.
    if (!a || !b || !a->sim().registered || !b->sim().registered) continue;
    DeliverSide(static_cast<int>(e), a, b, false);
    // Looked up again, because the callbacks of the first side may have removed either collider.
    a = events[e].a.get();
    b = events[e].b.get();
    if (!a || !b || !a->sim().registered || !b->sim().registered) continue;
    DeliverSide(static_cast<int>(e), b, a, true);
  }
}

// Delivers one event to the components on self's object and on its rigidbody's object. `flip` is
// set when self is the event's b, and turns the stored data round to self's point of view.
void ContactTracker::DeliverSide(int eventIndex, Collider* self, Collider* other, bool flip) {
  const Event ev = events_[eventIndex];
  if (!self->gameObject().activeInHierarchy()) return;
  auto& targets = targets_;
  targets.clear();
  // Only the components that override this event's callbacks (an entering contact also stays).
  Component::Phases hears = 0;
  switch (ev.kind) {
    case Event::Enter:
      hears = ev.trigger ? Component::kTriggerEnter : Component::kCollisionEnter | Component::kCollisionStay;
      break;
    case Event::Stay:
      hears = ev.trigger ? Component::kTriggerStay : Component::kCollisionStay;
      break;
    case Event::Exit:
      hears = ev.trigger ? Component::kTriggerExit : Component::kCollisionExit;
      break;
  }
  // Targets are collected before any call, as callbacks may add or remove components and upset a
  // walk over the live list.
  for (auto& comp : self->gameObject().components())
    if (comp->Hears(hears)) targets.emplace_back(comp.get());
  Rigidbody* body = self->sim().owner.get();
  // The body's object is added only when it differs from the collider's own, or its components
  // would be called twice.
  if (body && &body->gameObject() != &self->gameObject() && body->gameObject().activeInHierarchy())
    for (auto& comp : body->gameObject().components())
      if (comp->Hears(hears)) targets.emplace_back(comp.get());
  if (targets.empty()) return;
  Ref<Collider> otherRef(other);

  if (ev.trigger) {
    for (auto& t : targets) {
      Component* c = t.get();
      Collider* o = otherRef.get();
      // Without the other collider there is nothing left to report, so delivery ends; a missing
      // component only loses its own turn.
      if (!o) return;
      if (!c) continue;
      switch (ev.kind) {
        case Event::Enter:
          c->OnTriggerEnter(*o);
          break;
        case Event::Stay:
          c->OnTriggerStay(*o);
          break;
        case Event::Exit:
          c->OnTriggerExit(*o);
          break;
      }
    }
    return;
  }
  // One buffer serves every collision event and is refilled for each side, so its contents hold
  // only during the callbacks.
  Collision& col = scratch_;
  col.relativeVelocity = flip ? -ev.relativeVelocity : ev.relativeVelocity;
  col.contacts.clear();
  for (int k = ev.firstContact; k < ev.firstContact + ev.contactCount; ++k) {
    ContactPoint cp = contacts_[k];
    // After the flip the normal points toward self again, as it does for side a.
    if (flip) {
      std::swap(cp.thisCollider, cp.otherCollider);
      cp.normal = -cp.normal;
    }
    col.contacts.push_back(cp);
  }
  col.collider = other;
  col.rigidbody = other->sim().owner.get();
  col.gameObject = &other->gameObject();
  for (auto& t : targets) {
    Component* c = t.get();
    // `col` holds the other collider's address, so no further call is made once that collider is
    // gone.
    if (!otherRef) return;
    if (!c) continue;
    switch (ev.kind) {
      case Event::Enter:
        // A contact that begins this step also continues in it: Stay follows Enter at once.
        c->OnCollisionEnter(col);
        // OnCollisionEnter may have destroyed the other collider or this component, so both are
        // checked again.
        if (otherRef && t) c->OnCollisionStay(col);
        break;
      case Event::Stay:
        c->OnCollisionStay(col);
        break;
      case Event::Exit:
        c->OnCollisionExit(col);
        break;
    }
  }
}

}  // namespace engine

/*
 * Serves forces, velocities and poses for a body that may not yet exist in Bullet. The state
 * behind sim_ is shared by the methods here: setters record a pending value in it and, for a live
 * dynamic body, pass it on at once; getters prefer the live body and fall back on the pending
 * value or the transform. Kinematic and centre of mass changes only mark the state dirty and tell
 * Physics while registered. Forces gather in the state, whereas impulses change velocity
 * immediately.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/sim_state.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {
// The two custom entries load through their setters, so a loaded value also marks the state dirty.
// Giving centerOfMass in the data turns the automatic centre off, even when the value is zero.
const auto kReg = ComponentType<Rigidbody>("Rigidbody")
                      .Field("mass", &Rigidbody::mass, 1e-3f, 1e7f)  // 0 would make Bullet's body static
                      .Field("drag", &Rigidbody::drag)
                      .Field("angularDrag", &Rigidbody::angularDrag)
                      .Field("useGravity", &Rigidbody::useGravity)
                      .Field("constraints", &Rigidbody::constraints)
                      .Custom("isKinematic",
                              [](Rigidbody& r, const nlohmann::json& v, LoadContext& ctx) {
                                if (!v.is_boolean()) ctx.Fail("expected true or false");
                                r.SetIsKinematic(v.get<bool>());
                              })
                      .Custom("centerOfMass", [](Rigidbody& r, const nlohmann::json& v, LoadContext& ctx) {
                        math::Vector3 c;
                        ReadField(c, v, ctx);
                        r.SetCenterOfMass(c);
                      });

// Same limits as the registered field. They are applied again in SafeMass because `mass` is a
// public member that code can set to anything.
constexpr float kMinMass = 1e-3f;  // kg
constexpr float kMaxMass = 1e7f;
}  // namespace

Rigidbody::Rigidbody() : sim_(std::make_unique<RigidbodyState>()) {}

// Find may return null, and then there is no physics world left to leave. The registered check
// skips the lookup for a body that was already removed.
Rigidbody::~Rigidbody() {
  if (sim_->registered)
    if (auto* p = gameObject().world().Find<Physics>()) p->RemoveBody(this);
}

void Rigidbody::OnEnable() { world().Get<Physics>().AddBody(this); }

void Rigidbody::OnDisable() {
  if (sim_->registered)
    if (auto* p = world().Find<Physics>()) p->RemoveBody(this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

float Rigidbody::SafeMass() const {
  if (std::isfinite(mass) && mass >= kMinMass && mass <= kMaxMass) return mass;
  float safe = std::isfinite(mass) && mass > kMaxMass ? kMaxMass : kMinMass;
  if (!sim_->massWarned) {
    Log::Error("Rigidbody on '{}' has mass {}; using {} kg", gameObject().Path(), mass, safe);
    sim_->massWarned = true;
  }
  return safe;
}

math::Vector3 Rigidbody::velocity() const {
  return sim_->body ? bt::FromBt(sim_->body->getLinearVelocity()) : sim_->pendingVelocity;
}

// A kinematic body only records the value. A zero velocity does not wake the body, so stopping one
// that sleeps leaves it asleep.
void Rigidbody::SetVelocity(const math::Vector3& v) {
  sim_->pendingVelocity = v;
  if (sim_->body && !isKinematic_) {
    sim_->body->setLinearVelocity(bt::ToBt(v));
    if (v.sqrMagnitude() > 0) sim_->body->activate(true);
  }
}

math::Vector3 Rigidbody::angularVelocity() const {
  return sim_->body ? bt::FromBt(sim_->body->getAngularVelocity()) : sim_->pendingAngularVelocity;
}

void Rigidbody::SetAngularVelocity(const math::Vector3& w) {
  sim_->pendingAngularVelocity = w;
  if (sim_->body && !isKinematic_) {
    sim_->body->setAngularVelocity(bt::ToBt(w));
    if (w.sqrMagnitude() > 0) sim_->body->activate(true);
  }
}

math::Vector3 Rigidbody::centerOfMass() const { return sim_->centerOfMass; }

void Rigidbody::SetCenterOfMass(const math::Vector3& local) {
  sim_->autoCenterOfMass = false;
  sim_->centerOfMass = local;
  sim_->dirty = true;
  if (sim_->registered) world().Get<Physics>().MarkDirty();
}

// Only raises the flags; the stored centre keeps its last value until it is computed again.
void Rigidbody::ResetCenterOfMass() {
  sim_->autoCenterOfMass = true;
  sim_->dirty = true;
  if (sim_->registered) world().Get<Physics>().MarkDirty();
}

math::Vector3 Rigidbody::worldCenterOfMass() const {
  if (sim_->body) return bt::FromBt(sim_->body->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * sim_->centerOfMass;
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  sim_->dirty = true;
  if (sim_->registered) world().Get<Physics>().MarkDirty();
}

// pendingSleep keeps the request for a body that is not built yet. Clearing both velocities keeps
// a live body from resuming its old motion when it wakes.
void Rigidbody::Sleep() {
  sim_->pendingSleep = true;
  if (!sim_->body || isKinematic_) return;
  sim_->body->setLinearVelocity(btVector3(0, 0, 0));
  sim_->body->setAngularVelocity(btVector3(0, 0, 0));
  sim_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  sim_->pendingSleep = false;
  if (sim_->body && !isKinematic_) sim_->body->activate(true);
}

// Repeating the current value does nothing, so SetParked(true) does not put a parked body back to
// sleep after a hit has woken it.
void Rigidbody::SetParked(bool parked) {
  if (parked == sim_->parked) return;
  sim_->parked = parked;
  if (parked)
    Sleep();
  else
    WakeUp();
}

bool Rigidbody::parked() const { return sim_->parked; }

bool Rigidbody::IsSleeping() const {
  if (!sim_->body) return sim_->pendingSleep;
  return sim_->body->getActivationState() == ISLAND_SLEEPING;
}

// Non-finite input is dropped first, since one NaN would spoil the accumulated force. Acceleration
// is multiplied by mass to join the same sum as Force. Impulse divides by mass and takes effect at
// once: 100 N·s on 50 kg adds 2 m/s.
void Rigidbody::AddForce(const math::Vector3& f, ForceMode mode) {
  if (isKinematic_ || !bt::Finite(bt::ToBt(f))) return;
  float m = SafeMass();
  switch (mode) {
    case ForceMode::Force:
      sim_->force += f;
      break;
    case ForceMode::Acceleration:
      sim_->force += f * m;
      break;
    case ForceMode::Impulse:
      SetVelocity(velocity() + f / m);
      break;
    case ForceMode::VelocityChange:
      SetVelocity(velocity() + f);
      break;
  }
  WakeUp();
}

void Rigidbody::AddRelativeForce(const math::Vector3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

// Acceleration and Impulse need the inertia, which only a built body has, so without one they add
// nothing. Force and VelocityChange are kept in the state either way.
void Rigidbody::AddTorque(const math::Vector3& t, ForceMode mode) {
  if (isKinematic_ || !bt::Finite(bt::ToBt(t))) return;
  switch (mode) {
    case ForceMode::Force:
      sim_->torque += t;
      break;
    case ForceMode::Acceleration:
      if (sim_->body) {
        btMatrix3x3 r = sim_->body->getWorldTransform().getBasis();
        // Local inertia holds one value per body axis, so the torque is turned into body axes,
        // scaled there and turned back. With no rotation and inertia (2, 3, 4), an acceleration of
        // (0, 5, 0) becomes a torque of (0, 15, 0).
        btVector3 local = r.transpose() * bt::ToBt(t);
        sim_->torque += bt::FromBt(r * (local * sim_->body->getLocalInertia()));
      }
      break;
    case ForceMode::Impulse:
      if (sim_->body)
        SetAngularVelocity(bt::FromBt(sim_->body->getAngularVelocity() +
                                      sim_->body->getInvInertiaTensorWorld() * bt::ToBt(t)));
      break;
    case ForceMode::VelocityChange:
      SetAngularVelocity(angularVelocity() + t);
      break;
  }
  WakeUp();
}

void Rigidbody::AddRelativeTorque(const math::Vector3& t, ForceMode mode) { AddTorque(rotation() * t, mode); }

// Splits an off-centre push into the same push at the centre of mass plus the torque r × f. A
// force of (0, 0, 10) applied 2 m along +x gives the torque (0, -20, 0).
void Rigidbody::AddForceAtPosition(const math::Vector3& f, const math::Vector3& p, ForceMode mode) {
  math::Vector3 r = p - worldCenterOfMass();
  math::Vector3 t = math::Vector3::Cross(r, f);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Impulse:
      AddForce(f, mode);
      AddTorque(t, mode);
      break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // The same as that much force or impulse on this body's mass.
      float m = SafeMass();
      // Passing the mode on unchanged would make AddTorque read t as an angular acceleration and
      // scale it by inertia instead of mass.
      ForceMode as = mode == ForceMode::Acceleration ? ForceMode::Force : ForceMode::Impulse;
      AddForce(f * m, as);
      AddTorque(t * m, as);
      break;
    }
  }
}

// Bullet expects the offset from the centre of mass in world axes, and adds the spin's share to
// the linear velocity. Without a body the spin is left out.
math::Vector3 Rigidbody::GetPointVelocity(const math::Vector3& p) const {
  if (!sim_->body) return sim_->pendingVelocity;
  return bt::FromBt(sim_->body->getVelocityInLocalPoint(bt::ToBt(p) - sim_->body->getCenterOfMassPosition()));
}

// Bullet puts a body's origin at its centre of mass, so the rotated local centre is subtracted to
// get back to the object. Unrotated, an origin at y = 1 with a centre at y = 0.5 puts the object
// at y = 0.5.
math::Vector3 Rigidbody::position() const {
  if (!sim_->body) return transform().position();
  const btTransform& t = sim_->body->getWorldTransform();
  return bt::FromBt(t.getOrigin()) - bt::FromBt(t.getRotation()) * sim_->centerOfMass;
}

math::Quaternion Rigidbody::rotation() const {
  if (!sim_->body) return transform().rotation();
  return bt::FromBt(sim_->body->getWorldTransform().getRotation());
}

// For a kinematic or unbuilt body the target stays stored with its flag set. A dynamic body jumps
// now, keeps its velocity, and clears the flag so the move is not made twice.
void Rigidbody::MovePosition(const math::Vector3& p) {
  sim_->movePosition = p;
  sim_->movePositionSet = true;
  if (!isKinematic_ && sim_->body) {
    btTransform t = sim_->body->getWorldTransform();
    t.setOrigin(bt::ToBt(p + rotation() * sim_->centerOfMass));
    sim_->body->setWorldTransform(t);
    // Bullet holds a separate pose for interpolation; setting both stops it blending from the old
    // place.
    sim_->body->setInterpolationWorldTransform(t);
    sim_->body->activate(true);
    sim_->movePositionSet = false;
  }
}

void Rigidbody::MoveRotation(const math::Quaternion& q) {
  sim_->moveRotation = q.normalized();
  sim_->moveRotationSet = true;
  if (!isKinematic_ && sim_->body) {
    // Read before the pose changes, so the object's own origin stays put and the centre of mass
    // swings around it.
    math::Vector3 p = position();
    btTransform t(bt::ToBt(sim_->moveRotation), bt::ToBt(p + sim_->moveRotation * sim_->centerOfMass));
    sim_->body->setWorldTransform(t);
    sim_->body->setInterpolationWorldTransform(t);
    sim_->body->activate(true);
    sim_->moveRotationSet = false;
  }
}

bool Rigidbody::Live() const { return sim_->body != nullptr; }

const std::vector<Collider*>& Rigidbody::compoundColliders() const { return sim_->children; }

}  // namespace engine

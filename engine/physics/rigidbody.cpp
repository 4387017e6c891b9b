#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {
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

constexpr float kMinMass = 1e-3f;  // kg
constexpr float kMaxMass = 1e7f;
}  // namespace

Rigidbody::Rigidbody() : info_(std::make_unique<PhysicsObjectInfo>()) {}

Rigidbody::~Rigidbody() {
  if (registered_)
    if (auto* p = gameObject().world().Find<Physics>()) p->RemoveBody(this);
}

void Rigidbody::OnEnable() { world().Get<Physics>().AddBody(this); }

void Rigidbody::OnDisable() {
  if (registered_)
    if (auto* p = world().Find<Physics>()) p->RemoveBody(this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

float Rigidbody::SafeMass() {
  if (std::isfinite(mass) && mass >= kMinMass && mass <= kMaxMass) return mass;
  float safe = std::isfinite(mass) && mass > kMaxMass ? kMaxMass : kMinMass;
  if (!massWarned_) {
    Log::Error("Rigidbody on '{}' has mass {}; using {} kg", gameObject().Path(), mass, safe);
    massWarned_ = true;
  }
  return safe;
}

math::Vector3 Rigidbody::velocity() const {
  return body_ ? bt::FromBt(body_->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const math::Vector3& v) {
  pendingVelocity_ = v;
  if (body_ && !isKinematic_) {
    body_->setLinearVelocity(bt::ToBt(v));
    if (v.sqrMagnitude() > 0) body_->activate(true);
  }
}

math::Vector3 Rigidbody::angularVelocity() const {
  return body_ ? bt::FromBt(body_->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const math::Vector3& w) {
  pendingAngularVelocity_ = w;
  if (body_ && !isKinematic_) {
    body_->setAngularVelocity(bt::ToBt(w));
    if (w.sqrMagnitude() > 0) body_->activate(true);
  }
}

math::Vector3 Rigidbody::centerOfMass() const { return centerOfMass_; }

void Rigidbody::SetCenterOfMass(const math::Vector3& local) {
  autoCenterOfMass_ = false;
  centerOfMass_ = local;
  dirty_ = true;
  if (registered_) world().Get<Physics>().MarkDirty();
}

void Rigidbody::ResetCenterOfMass() {
  autoCenterOfMass_ = true;
  dirty_ = true;
  if (registered_) world().Get<Physics>().MarkDirty();
}

math::Vector3 Rigidbody::worldCenterOfMass() const {
  if (body_) return bt::FromBt(body_->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass_;
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  dirty_ = true;
  if (registered_) world().Get<Physics>().MarkDirty();
}

void Rigidbody::Sleep() {
  pendingSleep_ = true;
  if (!body_ || isKinematic_) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  pendingSleep_ = false;
  if (body_ && !isKinematic_) body_->activate(true);
}

bool Rigidbody::IsSleeping() const {
  if (!body_) return pendingSleep_;
  return body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::AddForce(const math::Vector3& f, ForceMode mode) {
  if (isKinematic_ || !bt::Finite(bt::ToBt(f))) return;
  float m = SafeMass();
  switch (mode) {
    case ForceMode::Force:
      force_ += f;
      break;
    case ForceMode::Acceleration:
      force_ += f * m;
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

void Rigidbody::AddTorque(const math::Vector3& t, ForceMode mode) {
  if (isKinematic_ || !bt::Finite(bt::ToBt(t))) return;
  switch (mode) {
    case ForceMode::Force:
      torque_ += t;
      break;
    case ForceMode::Acceleration:
      if (body_) {
        btMatrix3x3 r = body_->getWorldTransform().getBasis();
        btVector3 local = r.transpose() * bt::ToBt(t);
        torque_ += bt::FromBt(r * (local * body_->getLocalInertia()));
      }
      break;
    case ForceMode::Impulse:
      if (body_)
        SetAngularVelocity(
            bt::FromBt(body_->getAngularVelocity() + body_->getInvInertiaTensorWorld() * bt::ToBt(t)));
      break;
    case ForceMode::VelocityChange:
      SetAngularVelocity(angularVelocity() + t);
      break;
  }
  WakeUp();
}

void Rigidbody::AddRelativeTorque(const math::Vector3& t, ForceMode mode) { AddTorque(rotation() * t, mode); }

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
      ForceMode as = mode == ForceMode::Acceleration ? ForceMode::Force : ForceMode::Impulse;
      AddForce(f * m, as);
      AddTorque(t * m, as);
      break;
    }
  }
}

math::Vector3 Rigidbody::GetPointVelocity(const math::Vector3& p) const {
  if (!body_) return pendingVelocity_;
  return bt::FromBt(body_->getVelocityInLocalPoint(bt::ToBt(p) - body_->getCenterOfMassPosition()));
}

math::Vector3 Rigidbody::position() const {
  if (!body_) return transform().position();
  const btTransform& t = body_->getWorldTransform();
  return bt::FromBt(t.getOrigin()) - bt::FromBt(t.getRotation()) * centerOfMass_;
}

math::Quaternion Rigidbody::rotation() const {
  if (!body_) return transform().rotation();
  return bt::FromBt(body_->getWorldTransform().getRotation());
}

void Rigidbody::MovePosition(const math::Vector3& p) {
  movePosition_ = p;
  movePositionSet_ = true;
  if (!isKinematic_ && body_) {
    btTransform t = body_->getWorldTransform();
    t.setOrigin(bt::ToBt(p + rotation() * centerOfMass_));
    body_->setWorldTransform(t);
    body_->setInterpolationWorldTransform(t);
    body_->activate(true);
    movePositionSet_ = false;
  }
}

void Rigidbody::MoveRotation(const math::Quaternion& q) {
  moveRotation_ = q.normalized();
  moveRotationSet_ = true;
  if (!isKinematic_ && body_) {
    math::Vector3 p = position();
    btTransform t(bt::ToBt(moveRotation_), bt::ToBt(p + moveRotation_ * centerOfMass_));
    body_->setWorldTransform(t);
    body_->setInterpolationWorldTransform(t);
    body_->activate(true);
    moveRotationSet_ = false;
  }
}

void Rigidbody::ApplyPendingForces() {
  if (!body_ || isKinematic_) return;
  if (force_.sqrMagnitude() > 0) body_->applyCentralForce(bt::ToBt(force_));
  if (torque_.sqrMagnitude() > 0) body_->applyTorque(bt::ToBt(torque_));
}

void Rigidbody::ClearForces() {
  force_ = {};
  torque_ = {};
}

}  // namespace engine

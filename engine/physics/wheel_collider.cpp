#include "engine/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using math::Mathf;
using math::Quaternion;
using math::Vector3;

void from_json(const nlohmann::json& j, WheelFrictionCurve& c) {
  c.extremumSlip = j.value("extremumSlip", c.extremumSlip);
  c.extremumValue = j.value("extremumValue", c.extremumValue);
  c.asymptoteSlip = j.value("asymptoteSlip", c.asymptoteSlip);
  c.asymptoteValue = j.value("asymptoteValue", c.asymptoteValue);
  c.stiffness = j.value("stiffness", c.stiffness);
}

void from_json(const nlohmann::json& j, JointSpring& s) {
  s.spring = j.value("spring", s.spring);
  s.damper = j.value("damper", s.damper);
  s.targetPosition = j.value("targetPosition", s.targetPosition);
}

namespace {
// Merges onto the current value so missing keys keep the defaults.
template <typename T>
auto Merged(T WheelCollider::*member) {
  return [member](WheelCollider& w, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_object()) ctx.Fail("expected an object");
    try {
      from_json(v, w.*member);
    } catch (const nlohmann::json::exception& e) {
      ctx.Fail(e.what());
    }
  };
}

const auto kReg = ComponentType<WheelCollider>("WheelCollider")
                      .Field("radius", &WheelCollider::radius)
                      .Field("mass", &WheelCollider::mass)
                      .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
                      .Field("suspensionDistance", &WheelCollider::suspensionDistance)
                      .Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
                      .Field("center", &WheelCollider::center)
                      .Custom("suspensionSpring", Merged(&WheelCollider::suspensionSpring))
                      .Custom("forwardFriction", Merged(&WheelCollider::forwardFriction))
                      .Custom("sidewaysFriction", Merged(&WheelCollider::sidewaysFriction))
                      .Field("motorTorque", &WheelCollider::motorTorque)
                      .Field("brakeTorque", &WheelCollider::brakeTorque)
                      .Field("steerAngle", &WheelCollider::steerAngle);

// Below this contact speed slip is measured against it, so a standing tyre grips like a stiff
// damper instead of dividing by zero.
constexpr float kSlipReferenceSpeed = 1.0f;  // m/s
constexpr float kBottomOutRecovery = 0.2f;   // share of the overlap pushed out per substep
constexpr float kMaxBottomOutSpeed = 3.0f;   // m/s, separation speed out of an overlap
}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
  float s = std::fabs(slip);
  float es = std::max(extremumSlip, 1e-4f);
  float as = std::max(asymptoteSlip, es + 1e-4f);
  float v;
  if (s < es) {
    float u = s / es;
    v = extremumValue * u * (2 - u);  // rises with zero slope at the extremum
  } else if (s < as) {
    float u = (s - es) / (as - es);
    v = extremumValue + (asymptoteValue - extremumValue) * u * u * (3 - 2 * u);
  } else {
    v = asymptoteValue;
  }
  return std::max(v, 0.0f) * std::max(stiffness, 0.0f);
}

WheelCollider::WheelCollider() = default;

WheelCollider::~WheelCollider() {
  if (registered_)
    if (auto* p = gameObject().world().Find<Physics>()) p->RemoveWheel(this);
}

void WheelCollider::OnEnable() { world().Get<Physics>().AddWheel(this); }

void WheelCollider::OnDisable() {
  if (registered_)
    if (auto* p = world().Find<Physics>()) p->RemoveWheel(this);
  grounded_ = false;
}

void WheelCollider::OnDestroy() { OnDisable(); }

float WheelCollider::SafeRadius() {
  if (radius > 0.01f && std::isfinite(radius)) return radius;
  if (!radiusWarned_) {
    Log::Error("WheelCollider on '{}' has radius {}; using 0.01 m", gameObject().Path(), radius);
    radiusWarned_ = true;
  }
  return 0.01f;
}

float WheelCollider::rpm() const { return angularVelocity_ * 60.0f / (2 * Mathf::PI); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  Vector3 mount;
  Quaternion mountRot;
  if (Rigidbody* rb = body_.get(); rb && rb->body_) {
    const btTransform& t = rb->body_->getWorldTransform();
    mount = bt::FromBt(t * bt::ToBt(mountPos_));
    mountRot = bt::FromBt(t.getRotation()) * mountRot_;
  } else {
    mount = transform().TransformPoint(center);
    mountRot = transform().rotation();
  }
  float extension = std::clamp(suspensionDistance - compression_, 0.0f, std::max(suspensionDistance, 0.0f));
  position = mount + (mountRot * Vector3::down()) * extension;
  rotation = mountRot * Quaternion::AngleAxis(steerAngle, Vector3::up()) *
             Quaternion::AngleAxis(rollAngle_, Vector3::right());
}

void WheelCollider::Simulate(float h, const btCollisionObject* const* skip, int skipCount) {
  Rigidbody* rb = body_.get();
  if (!rb || !rb->body_) return;
  btRigidBody& b = *rb->body_;
  Physics& physics = world().Get<Physics>();
  const float r = SafeRadius();
  const float travel = std::max(suspensionDistance, 0.0f);
  const float inertia = Inertia();

  const btTransform& bt = b.getWorldTransform();
  worldMount_ = bt::FromBt(bt * bt::ToBt(mountPos_));
  worldMountRot_ = bt::FromBt(bt.getRotation()) * mountRot_;
  const Vector3 up = worldMountRot_ * Vector3::up();
  const Vector3 down = -up;
  const float steerDeg = std::isfinite(steerAngle) ? steerAngle : 0;
  const Quaternion steer = worldMountRot_ * Quaternion::AngleAxis(steerDeg, Vector3::up());
  const Vector3 wheelForward = steer * Vector3::forward();

  // Cast from one radius above the mount so a wheel pushed past full compression still finds the
  // ground it stands on.
  std::uint32_t mask = physics.CollisionMaskOf(gameObject().layer()) & ~(1u << layers::Pickup) &
                       ~(1u << layers::IgnoreRaycast);
  RaycastHit ray;
  const Vector3 origin = worldMount_ + up * r;
  bool found = physics.Cast(origin, down, travel + 2 * r, mask, ray, skip, skipCount);
  if (physics.debugDraw() && physics.lastSubstep())
    physics.AddDebugLine(origin, found ? ray.point : origin + down * (travel + 2 * r),
                         found ? kRayHitColor : kRayMissColor);

  float motor = std::isfinite(motorTorque) ? motorTorque : 0;
  float brake = std::isfinite(brakeTorque) ? std::max(brakeTorque, 0.0f) : 0;
  float omega = angularVelocity_;
  const float drive = motor - wheelDampingRate * omega;

  if (!found) {
    grounded_ = false;
    compression_ = 0;
    groundBody_.reset();
    omega += h * drive / inertia;
    float stop = h * brake / inertia;
    omega = std::fabs(omega) <= stop ? 0 : omega - std::copysign(stop, omega);
    angularVelocity_ = omega;
    rollAngle_ = Mathf::Repeat(rollAngle_ + omega * h * Mathf::Rad2Deg, 360);
    return;
  }

  // Suspension: distance from the mount to the ground, less the radius, is the wheel's extension.
  const float groundFromMount = ray.distance - r;
  const float extension = groundFromMount - r;
  const float x = std::clamp(travel - extension, 0.0f, travel);  // compression
  const float restX = travel * (1 - Mathf::Clamp01(suspensionSpring.targetPosition));
  Rigidbody* ground =
      ray.rigidbody && ray.rigidbody->Live() && !ray.rigidbody->isKinematic() ? ray.rigidbody : nullptr;
  Vector3 groundVel =
      ray.rigidbody && ray.rigidbody->Live() ? ray.rigidbody->GetPointVelocity(ray.point) : Vector3{};
  const Vector3 mountVel = rb->GetPointVelocity(worldMount_) - groundVel;
  const float xdot = Vector3::Dot(mountVel, down);  // compression speed
  const Vector3 g = physics.gravityVector();
  const float gUp = std::max(0.0f, Vector3::Dot(-g, up));
  float load = sprungMass_ * gUp + suspensionSpring.spring * (x - restX) + suspensionSpring.damper * xdot;
  load = std::isfinite(load) ? std::max(load, 0.0f) : 0.0f;
  float push = load;
  if (extension < 0) {
    // Bottomed out: the tyre meets the ground hard. Stop the closing speed and separate at a
    // bounded speed that is a target, not a kick added every substep: a wheel that lands deep
    // in a ledge steps up onto it instead of launching the truck.
    const float separate = std::min(kBottomOutRecovery * (-extension) / h, kMaxBottomOutSpeed);
    push += sprungMass_ * std::max(xdot + separate, 0.0f) / h;
  }

  // Contact frame on the ground.
  const Vector3 n = ray.normal;
  Vector3 f = (wheelForward - n * Vector3::Dot(wheelForward, n)).normalized();
  if (f.sqrMagnitude() == 0) f = Vector3::Cross(steer * Vector3::right(), n).normalized();
  const Vector3 s = Vector3::Cross(n, f).normalized();
  const Vector3 contactVel = rb->GetPointVelocity(ray.point) - groundVel;
  const float vLong = Vector3::Dot(contactVel, f);
  const float vLat = Vector3::Dot(contactVel, s);
  const float denom = std::max(std::fabs(vLong), kSlipReferenceSpeed);

  // Longitudinal: the tyre couples the wheel's spin to the ground stiffly, so the spin and the
  // grip force are solved together (implicitly) with the curve's initial slope, then limited by
  // the curve. Treats the body as much heavier than the wheel.
  const float k = 2 * forwardFriction.extremumValue * std::max(forwardFriction.stiffness, 0.0f) /
                  std::max(forwardFriction.extremumSlip, 1e-4f) * load / denom;  // N per m/s of slip
  auto solve = [&](float torque, float& omegaOut) {
    omegaOut = (omega + h * (torque + k * r * vLong) / inertia) / (1 + h * k * r * r / inertia);
    float force = k * (omegaOut * r - vLong);
    float slip = (omegaOut * r - vLong) / denom;
    float cap = std::min(forwardFriction.Evaluate(slip) * load, std::fabs(force));
    if (std::fabs(force) > cap) {
      force = std::copysign(cap, force);
      omegaOut = omega + h * (torque - force * r) / inertia;
    }
    return force;
  };
  float newOmega = omega;
  float fLong;
  if (brake > 0) {
    // Can the brake hold the wheel still? Torque needed for omega = 0 with the ground's grip.
    // A locked tyre slides at the curve's value for full slip.
    float lockedForce =
        -std::copysign(std::min(k * std::fabs(vLong), forwardFriction.Evaluate(vLong / denom) * load), vLong);
    float needed = drive - lockedForce * r + inertia * omega / h;
    if (std::fabs(needed) <= brake) {
      newOmega = 0;
      fLong = lockedForce;
    } else {
      fLong = solve(drive - std::copysign(brake, needed), newOmega);
    }
  } else {
    fLong = solve(drive, newOmega);
  }

  // Lateral: slip-curve grip against sliding, never more than stops the slide this substep.
  const float slipLat = vLat / denom;
  float fLat = -std::copysign(sidewaysFriction.Evaluate(slipLat) * load, vLat);
  const float stopLat = sprungMass_ * std::fabs(vLat) / h;
  fLat = std::clamp(fLat, -stopLat, stopLat);

  const Vector3 total = up * push + f * fLong + s * fLat;
  const Vector3 at = ray.point + up * forceAppPointDistance;
  b.applyForce(bt::ToBt(total), bt::ToBt(at) - b.getCenterOfMassPosition());
  if (ground) {
    btRigidBody& gb = *ground->body_;
    gb.applyForce(bt::ToBt(-total), bt::ToBt(ray.point) - gb.getCenterOfMassPosition());
    gb.activate(true);
  }

  angularVelocity_ = newOmega;
  rollAngle_ = Mathf::Repeat(rollAngle_ + newOmega * h * Mathf::Rad2Deg, 360);
  grounded_ = true;
  compression_ = std::clamp(travel - extension, 0.0f, travel);
  groundBody_ = ground;
  hit_.point = ray.point;
  hit_.normal = n;
  hit_.forwardDir = f;
  hit_.sidewaysDir = s;
  hit_.force = load;
  hit_.forwardSlip = (newOmega * r - vLong) / denom;
  hit_.sidewaysSlip = slipLat;
  hit_.collider = ray.collider;
}

}  // namespace engine

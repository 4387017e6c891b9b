/*
 * Holds a wheel's settings and exposes what the simulation finds, which lives in a WheelState
 * shared with the physics module through sim(). Enabling registers the wheel with Physics;
 * disabling or destroying it takes it out again. Tyre curves are evaluated here from the settings.
 * The visible pose is rebuilt on request from the mount, the compression, the steering angle and
 * the accumulated roll angle.
 */
#include "engine/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/sim_state.h"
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
    // A key that is present with the wrong type, such as a string for "spring", makes value()
    // throw; the catch turns that into a load failure.
    try {
      from_json(v, w.*member);
    } catch (const nlohmann::json::exception& e) {
      ctx.Fail(e.what());
    }
  };
}

const auto kReg = ComponentType<WheelCollider>("WheelCollider")
                      .Field("radius", &WheelCollider::radius)
                      .Field("mass", &WheelCollider::mass, 1e-3f, 1e6f)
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
}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
  float s = std::fabs(slip);
  // These floors keep both divisors below above zero even when the slips are zero or in the wrong
  // order: extremum 0.4 with asymptote 0.2 moves the asymptote to 0.4001.
  float es = std::max(extremumSlip, 1e-4f);
  float as = std::max(asymptoteSlip, es + 1e-4f);
  float v;
  if (s < es) {
    float u = s / es;
    // With the default curve, slip 0.2 gives u = 0.5 and a value of 0.5 * 1.5 = 0.75.
    v = extremumValue * u * (2 - u);  // rises with zero slope at the extremum
  } else if (s < as) {
    float u = (s - es) / (as - es);
    // A smoothstep, flat at both ends, so it joins its neighbours without a kink. Default curve at
    // slip 0.6: u = 0.5, value 1 - 0.5 * 0.5 = 0.75.
    v = extremumValue + (asymptoteValue - extremumValue) * u * u * (3 - 2 * u);
  } else {
    v = asymptoteValue;
  }
  return std::max(v, 0.0f) * std::max(stiffness, 0.0f);
}

WheelCollider::WheelCollider() : sim_(std::make_unique<WheelState>()) {}

// Physics was given a raw pointer to this wheel, so it must be taken back before the memory goes.
// The null check covers a world that has no Physics at this point.
WheelCollider::~WheelCollider() {
  if (sim_->registered)
    if (auto* p = gameObject().world().Find<Physics>()) p->RemoveWheel(this);
}

void WheelCollider::OnEnable() { world().Get<Physics>().AddWheel(this); }

void WheelCollider::OnDisable() {
  if (sim_->registered)
    if (auto* p = world().Find<Physics>()) p->RemoveWheel(this);
  // Without this, isGrounded() and GetGroundHit() would keep reporting the last contact while the
  // wheel is not simulated.
  sim_->grounded = false;
}

void WheelCollider::OnDestroy() { OnDisable(); }

float WheelCollider::SafeRadius() const {
  // NaN fails the first test and infinity the second, so both end at 0.01 m. Callers can therefore
  // divide by the result.
  if (radius > 0.01f && std::isfinite(radius)) return radius;
  if (!sim_->radiusWarned) {
    Log::Error("WheelCollider on '{}' has radius {}; using 0.01 m", gameObject().Path(), radius);
    sim_->radiusWarned = true;
  }
  return 0.01f;
}

// The stored speed is in rad/s: 2 pi per second gives 60 rpm.
float WheelCollider::rpm() const { return sim_->angularVelocity * 60.0f / (2 * Mathf::PI); }

bool WheelCollider::isGrounded() const { return sim_->grounded; }
float WheelCollider::sprungMass() const { return sim_->sprungMass; }
Rigidbody* WheelCollider::attachedRigidbody() const { return sim_->body.get(); }
float WheelCollider::compression() const { return sim_->compression; }

// In the air the caller's hit is left untouched, so check the result before reading it.
bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!sim_->grounded) return false;
  hit = sim_->hit;
  return true;
}

void WheelCollider::Roll(float metres) {
  // A NaN would stick in the accumulated roll angle and spoil each later pose.
  if (!std::isfinite(metres)) return;
  // Distance over radius is the angle in radians: 1 m on a 0.5 m wheel is 2 rad, about 114.6
  // degrees. Wrapping keeps the sum small, so float precision holds over long distances.
  sim_->rollAngle = Mathf::Repeat(sim_->rollAngle + metres / SafeRadius() * Mathf::Rad2Deg, 360);
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  Vector3 mount;
  Quaternion mountRot;
  // With a simulated body the mount follows the body's Bullet transform; otherwise it comes from
  // this object's own transform.
  if (Rigidbody* rb = sim_->body.get(); rb && rb->sim().body) {
    const btTransform& t = rb->sim().body->getWorldTransform();
    mount = bt::FromBt(t * bt::ToBt(sim_->mountPos));
    mountRot = bt::FromBt(t.getRotation()) * sim_->mountRot;
  } else {
    mount = transform().TransformPoint(center);
    mountRot = transform().rotation();
  }
  // Travel not used up: 0.3 m of travel with 0.1 m compressed puts the centre 0.2 m below the
  // mount. The upper bound is floored at zero because std::clamp needs low <= high.
  float extension =
      std::clamp(suspensionDistance - sim_->compression, 0.0f, std::max(suspensionDistance, 0.0f));
  position = mount + (mountRot * Vector3::down()) * extension;
  // The rightmost turn applies first: the wheel rolls about its axle, then steering swings that
  // axle about the mount's up. Swapped, the axle would stay put while steering.
  rotation = mountRot * Quaternion::AngleAxis(steerAngle, Vector3::up()) *
             Quaternion::AngleAxis(sim_->rollAngle, Vector3::right());
}

}  // namespace engine

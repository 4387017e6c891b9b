#include "engine/physics/detail/wheel_set.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/detail/body_builder.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/bullet_world.h"
#include "engine/physics/detail/sim_state.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

using math::Mathf;
using math::Quaternion;
using math::Vector3;

namespace {
// Below this contact speed slip is measured against it, so a standing tyre grips like a stiff
// damper instead of dividing by zero.
constexpr float kSlipReferenceSpeed = 1.0f;  // m/s
constexpr float kBottomOutRecovery = 0.2f;   // share of the overlap pushed out per substep
constexpr float kMaxBottomOutSpeed = 3.0f;   // m/s, separation speed out of an overlap
constexpr float kPushOutAllowance = 1.0f;    // m
}  // namespace

void WheelSet::Add(WheelCollider* w) {
  if (w->sim().registered) return;
  w->sim().registered = true;
  wheels_.push_back(w);
}

void WheelSet::Remove(WheelCollider* w) {
  if (!w->sim().registered) return;
  w->sim().registered = false;
  wheels_.erase(std::remove(wheels_.begin(), wheels_.end(), w), wheels_.end());
}

void WheelSet::Clear() {
  for (WheelCollider* w : std::vector<WheelCollider*>(wheels_)) Remove(w);
}

void WheelSet::Substep(float h) {
  for (auto& g : groups_) {
    if (g.body->IsSleeping() && g.body->parked()) continue;
    if (g.body->IsSleeping()) {
      bool driven = false;
      for (int q = g.first; q < g.first + g.count; ++q) driven = driven || sorted_[q]->motorTorque != 0;
      if (!driven) continue;
      g.body->WakeUp();
    }
    if (!ground_[g.first].ready()) GatherGround(g);
    // The wheels push the body but do not move it before the substep's integration.
    const Quaternion bodyRot = bt::FromBt(g.body->sim().body->getWorldTransform().getRotation());
    for (int q = g.first; q < g.first + g.count; ++q)
      Simulate(*sorted_[q], h, g.skip, g.skipCount, ground_[q], bodyRot);
  }
}

void WheelSet::Prepare(const std::vector<Joint*>& joints, float stepSeconds) {
  stepSeconds_ = stepSeconds;
  // How far a point of a body can move in this step: the guard resets a body faster than the
  // speed limit, split impulses push a body out of an overlap by a little more; a kinematic body
  // goes where it is sent, so one sent farther is looked at along its whole way.
  travel_ = physics_.maxLinearSpeed * stepSeconds + kPushOutAllowance;
  sent_.clear();
  for (Rigidbody* rb : physics_.builder().bodies())
    if (rb->isKinematic() && rb->sim().body && rb->sim().hasMoveTarget &&
        (rb->sim().kinTo - rb->sim().kinFrom).magnitude() > travel_)
      sent_.push_back({rb->sim().body.get(), bt::ToBt(rb->sim().kinFrom), bt::ToBt(rb->sim().kinTo)});
  auto& sorted = sorted_;
  auto& groups = groups_;
  sorted.clear();
  groups.clear();
  // Each wheel's body is looked up again only after bodies or wheels came or went or an object
  // was re-parented.
  const bool lookUp =
      physics_.bodiesVersion() != bodiesVersion_ || physics_.world().hierarchyVersion() != hierarchyVersion_;
  bodiesVersion_ = physics_.bodiesVersion();
  hierarchyVersion_ = physics_.world().hierarchyVersion();
  for (WheelCollider* w : wheels_) {
    Rigidbody* rb = lookUp ? nullptr : w->sim().body.get();
    if (rb && !(rb->sim().registered && rb->sim().body)) rb = nullptr;
    if (lookUp || !rb) {
      for (const GameObject* g = &w->gameObject(); g && !rb; g = g->parentObject())
        if (Rigidbody* r = physics_.builder().RegisteredBodyOn(*g); r && r->sim().body) rb = r;
    }
    w->sim().body = rb;
    if (!rb || rb->isKinematic()) {
      w->sim().grounded = false;
      continue;
    }
    const Transform& t = w->transform();
    btTransform inv = rb->sim().body->getWorldTransform().inverse();
    w->sim().mountPos = bt::FromBt(inv * bt::ToBt(t.TransformPoint(w->center)));
    w->sim().mountRot = (bt::FromBt(inv.getRotation()) * t.rotation()).normalized();
    sorted.push_back(w);
  }
  // Grouped by body, bodies and wheels in creation order, never by address: the order forces
  // reach a shared ground body must not change from one run to the next.
  std::sort(sorted.begin(), sorted.end(), [](WheelCollider* a, WheelCollider* b) {
    const std::uint64_t ba = a->sim().body->creationSeq(), bb = b->sim().body->creationSeq();
    return ba != bb ? ba < bb : a->creationSeq() < b->creationSeq();
  });
  if (ground_.size() < sorted.size()) ground_.resize(sorted.size());
  if (groupGround_.size() < sorted.size()) groupGround_.resize(sorted.size());
  for (WheelGroundCache& c : ground_) c.Reset();
  for (int i = 0; i < static_cast<int>(sorted.size());) {
    Rigidbody* rb = sorted[i]->sim().body.get();
    int k = i;
    while (k < static_cast<int>(sorted.size()) && sorted[k]->sim().body.get() == rb) ++k;
    Group g{rb, i, k - i, {}, 0};
    g.skip[g.skipCount++] = rb->sim().body.get();
    for (Joint* j : joints) {
      if (!j->sim().constraint || g.skipCount >= 8) continue;
      Rigidbody* other = j->sim().builtBody == rb
                             ? j->sim().builtConnected
                             : (j->sim().builtConnected == rb ? j->sim().builtBody : nullptr);
      if (other && other->sim().body) g.skip[g.skipCount++] = other->sim().body.get();
    }

    SpreadSprungMass(i, k, *rb);
    groups.push_back(g);
    i = k;
  }
}

void WheelSet::SpreadSprungMass(int i, int k, const Rigidbody& rb) {
  auto& sorted = sorted_;
  // Sprung masses: the least-norm load shares w with sum(w) = 1 and sum(w * p) = centre of mass
  // (the mount positions are already relative to it), in the body's ground plane.
  const int n = k - i;
  double sxx = 0, szz = 0, sxz = 0, sx = 0, sz = 0;
  for (int q = i; q < k; ++q) {
    math::Vector3 p = sorted[q]->sim().mountPos;
    sx += p.x;
    sz += p.z;
    sxx += p.x * p.x;
    szz += p.z * p.z;
    sxz += p.x * p.z;
  }
  // M = A A^T with rows of A = [1, x_i, z_i]; solve M l = (1, 0, 0), w_i = l0 + l1 x_i + l2 z_i.
  double m[3][3] = {{double(n), sx, sz}, {sx, sxx, sxz}, {sz, sxz, szz}};
  double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  double l0 = 1.0 / n, l1 = 0, l2 = 0;
  double scale = std::max(1e-9, sxx * szz);
  if (std::fabs(det) > 1e-9 * scale * n) {
    l0 = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    l1 = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) / det;
    l2 = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  } else if (n >= 2) {
    // Wheels on one line: balance along it only.
    bool useX = sxx * n - sx * sx >= szz * n - sz * sz;
    double s1 = useX ? sx : sz, s2 = useX ? sxx : szz;
    double d = n * s2 - s1 * s1;
    if (d > 1e-9) {
      l0 = s2 / d;
      (useX ? l1 : l2) = -s1 / d;
    }
  }
  double total = 0;
  for (int q = i; q < k; ++q) {
    math::Vector3 p = sorted[q]->sim().mountPos;
    double share = std::max(0.0, l0 + l1 * p.x + l2 * p.z);
    sorted[q]->sim().sprungMass = static_cast<float>(share);
    total += share;
  }
  float mass = rb.SafeMass();
  for (int q = i; q < k; ++q)
    sorted[q]->sim().sprungMass =
        total > 0 ? static_cast<float>(sorted[q]->sim().sprungMass / total) * mass : mass / n;
}

void WheelSet::GatherGround(const Group& g) {
  const btRigidBody& b = *g.body->sim().body;
  const btTransform& pose = b.getWorldTransform();
  const Quaternion rot = bt::FromBt(pose.getRotation());
  const float speed = b.getLinearVelocity().length(), spin = b.getAngularVelocity().length();
  for (int q = g.first; q < g.first + g.count; ++q) {
    const WheelCollider& wheel = *sorted_[q];
    const WheelState& st = wheel.sim();
    const float r = wheel.SafeRadius(), length = std::max(wheel.suspensionDistance, 0.0f) + 2 * r;
    const Vector3 up = (rot * st.mountRot) * Vector3::up();
    const btVector3 from = bt::ToBt(bt::FromBt(pose * bt::ToBt(st.mountPos)) + up * r);
    const btVector3 to = from - bt::ToBt(up) * length;
    const float reach = (from - b.getCenterOfMassPosition()).length() + length;
    const float margin = (speed + spin * reach) * stepSeconds_ + 0.1f;
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const btVector3 grow(margin, margin, margin);
    ground_[q].SetBox(lo - grow, hi + grow);
  }
  WheelGroundCache::GatherGroup(physics_.bullet().world(), &ground_[g.first], g.count, g.skip, g.skipCount,
                                travel_, sent_, physics_.builder().looseVersion(), groupGround_[g.first]);
}

void WheelSet::Simulate(WheelCollider& wheel, float h, const btCollisionObject* const* skip, int skipCount,
                        WheelGroundCache& near, const math::Quaternion& bodyRot) {
  WheelState& st = wheel.sim();
  Rigidbody* rb = st.body.get();
  if (!rb || !rb->sim().body) return;
  btRigidBody& b = *rb->sim().body;
  Physics& physics = physics_;
  const float r = wheel.SafeRadius();
  const float travel = std::max(wheel.suspensionDistance, 0.0f);
  const float inertia = 0.5f * (wheel.mass > 0.1f ? wheel.mass : 0.1f) * r * r;

  const btTransform& bt = b.getWorldTransform();
  st.worldMount = bt::FromBt(bt * bt::ToBt(st.mountPos));
  st.worldMountRot = bodyRot * st.mountRot;
  const Vector3 up = st.worldMountRot * Vector3::up();
  const Vector3 down = -up;
  const float steerDeg = std::isfinite(wheel.steerAngle) ? wheel.steerAngle : 0;
  if (std::bit_cast<std::uint32_t>(steerDeg) != st.steerBits) {
    st.steerBits = std::bit_cast<std::uint32_t>(steerDeg);
    st.steerTurn = Quaternion::AngleAxis(steerDeg, Vector3::up());
  }
  const Quaternion steer = st.worldMountRot * st.steerTurn;
  const Vector3 wheelForward = steer * Vector3::forward();

  // Cast from one radius above the mount so a wheel pushed past full compression still finds the
  // ground it stands on.
  std::uint32_t mask = physics.CollisionMaskOf(wheel.gameObject().layer()) & ~(1u << layers::Pickup) &
                       ~(1u << layers::IgnoreRaycast);
  RaycastHit ray;
  const Vector3 origin = st.worldMount + up * r;
  bool found = physics.bullet().Cast(origin, down, travel + 2 * r, mask, ray, skip, skipCount, &near);
  if (physics.debugDraw() && physics.lastSubstep())
    physics.AddDebugLine(origin, found ? ray.point : origin + down * (travel + 2 * r),
                         found ? WheelCollider::kRayHitColor : WheelCollider::kRayMissColor);

  float motor = std::isfinite(wheel.motorTorque) ? wheel.motorTorque : 0;
  float brake = std::isfinite(wheel.brakeTorque) ? std::max(wheel.brakeTorque, 0.0f) : 0;
  float omega = st.angularVelocity;
  const float drive = motor - wheel.wheelDampingRate * omega;

  if (!found) {
    st.grounded = false;
    st.compression = 0;
    st.groundBody.reset();
    omega += h * drive / inertia;
    float stop = h * brake / inertia;
    omega = std::fabs(omega) <= stop ? 0 : omega - std::copysign(stop, omega);
    st.angularVelocity = omega;
    st.rollAngle = Mathf::Repeat(st.rollAngle + omega * h * Mathf::Rad2Deg, 360);
    return;
  }

  // Suspension: distance from the mount to the ground, less the radius, is the wheel's extension.
  const float groundFromMount = ray.distance - r;
  const float extension = groundFromMount - r;
  const float x = std::clamp(travel - extension, 0.0f, travel);  // compression
  const float restX = travel * (1 - Mathf::Clamp01(wheel.suspensionSpring.targetPosition));
  Rigidbody* ground =
      ray.rigidbody && ray.rigidbody->Live() && !ray.rigidbody->isKinematic() ? ray.rigidbody : nullptr;
  Vector3 groundVel =
      ray.rigidbody && ray.rigidbody->Live() ? ray.rigidbody->GetPointVelocity(ray.point) : Vector3{};
  const Vector3 mountVel = rb->GetPointVelocity(st.worldMount) - groundVel;
  const float xdot = Vector3::Dot(mountVel, down);  // compression speed
  const Vector3 g = physics.gravityVector();
  const float gUp = std::max(0.0f, Vector3::Dot(-g, up));
  float load = st.sprungMass * gUp + wheel.suspensionSpring.spring * (x - restX) +
               wheel.suspensionSpring.damper * xdot;
  load = std::isfinite(load) ? std::max(load, 0.0f) : 0.0f;
  float push = load;
  if (extension < 0) {
    // Bottomed out: the tyre meets the ground hard. Stop the closing speed and separate at a
    // bounded speed that is a target, not a kick added every substep: a wheel that lands deep
    // in a ledge steps up onto it instead of launching the truck.
    const float separate = std::min(kBottomOutRecovery * (-extension) / h, kMaxBottomOutSpeed);
    push += st.sprungMass * std::max(xdot + separate, 0.0f) / h;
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
  const float k = 2 * wheel.forwardFriction.extremumValue * std::max(wheel.forwardFriction.stiffness, 0.0f) /
                  std::max(wheel.forwardFriction.extremumSlip, 1e-4f) * load / denom;  // N per m/s of slip
  auto solve = [&](float torque, float& omegaOut) {
    omegaOut = (omega + h * (torque + k * r * vLong) / inertia) / (1 + h * k * r * r / inertia);
    float force = k * (omegaOut * r - vLong);
    float slip = (omegaOut * r - vLong) / denom;
    float cap = std::min(wheel.forwardFriction.Evaluate(slip) * load, std::fabs(force));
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
    float lockedForce = -std::copysign(
        std::min(k * std::fabs(vLong), wheel.forwardFriction.Evaluate(vLong / denom) * load), vLong);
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
  float fLat = -std::copysign(wheel.sidewaysFriction.Evaluate(slipLat) * load, vLat);
  const float stopLat = st.sprungMass * std::fabs(vLat) / h;
  fLat = std::clamp(fLat, -stopLat, stopLat);

  const Vector3 total = up * push + f * fLong + s * fLat;
  const Vector3 at = ray.point + up * wheel.forceAppPointDistance;
  b.applyForce(bt::ToBt(total), bt::ToBt(at) - b.getCenterOfMassPosition());
  if (ground) {
    btRigidBody& gb = *ground->sim().body;
    gb.applyForce(bt::ToBt(-total), bt::ToBt(ray.point) - gb.getCenterOfMassPosition());
    gb.activate(true);
  }

  st.angularVelocity = newOmega;
  st.rollAngle = Mathf::Repeat(st.rollAngle + newOmega * h * Mathf::Rad2Deg, 360);
  st.grounded = true;
  st.compression = std::clamp(travel - extension, 0.0f, travel);
  st.groundBody = ground;
  st.hit.point = ray.point;
  st.hit.normal = n;
  st.hit.forwardDir = f;
  st.hit.sidewaysDir = s;
  st.hit.force = load;
  st.hit.forwardSlip = (newOmega * r - vLong) / denom;
  st.hit.sidewaysSlip = slipLat;
  st.hit.collider = ray.collider;
}

}  // namespace engine

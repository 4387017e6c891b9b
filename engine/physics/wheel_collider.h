#pragma once
// A suspended, driven wheel on a child object of a body. Each substep a ray from the mount along
// its local down finds the ground; the suspension pushes the body up along the mount's up, the
// tyre pushes it along the ground with slip-curve friction; motor and brake torque spin the wheel.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Collider;
class Rigidbody;
struct WheelState;

// Tyre force per unit load against slip: rises from 0 to the extremum, falls to the asymptote,
// then stays flat.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1;               // multiplies the value
  float Evaluate(float slip) const;  // |slip| -> force per unit load, stiffness applied
};

struct JointSpring {
  float spring = 35000;         // N/m
  float damper = 4500;          // N·s/m
  float targetPosition = 0.5f;  // rest point of the travel: 1 fully extended, 0 fully compressed
};

struct WheelHit {
  math::Vector3 point;        // contact on the ground, world
  math::Vector3 normal;       // ground normal
  math::Vector3 forwardDir;   // rolling direction along the ground
  math::Vector3 sidewaysDir;  // across the tyre, to the right
  float force = 0;            // N, suspension force
  float forwardSlip = 0;      // slip ratio: positive when spinning faster than the ground
  float sidewaysSlip = 0;     // lateral slip: positive when sliding right
  Collider* collider = nullptr;
};

class WheelCollider : public Component {
 public:
  // Debug view colours of the ground ray.
  static constexpr math::Color kRayHitColor{1, 0, 1};
  static constexpr math::Color kRayMissColor{1, 0.5f, 0};

  TORBAKK_COMPONENT(WheelCollider)
  WheelCollider();
  ~WheelCollider() override;

  float radius = 0.5f;              // m; non-positive values are clamped with an error
  float mass = 20;                  // kg, for the wheel's inertia
  float wheelDampingRate = 0.25f;   // N·m·s/rad, spin damping
  float suspensionDistance = 0.3f;  // m, full travel below the mount
  float forceAppPointDistance = 0;  // m, above the contact along the suspension
  math::Vector3 center;             // local; the mount (top of travel)
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction;
  WheelFrictionCurve sidewaysFriction{0.2f, 1, 0.5f, 0.75f, 1};
  float motorTorque = 0;  // N·m, positive drives forward
  float brakeTorque = 0;  // N·m, >= 0
  float steerAngle = 0;   // deg about the mount's up, positive turns right

  bool isGrounded() const;
  float rpm() const;
  float sprungMass() const;
  bool GetGroundHit(WheelHit& hit) const;
  // Wheel centre and rotation (mount, steering and rolling).
  void GetWorldPose(math::Vector3& position, math::Quaternion& rotation) const;
  // Turns the wheel as if it rolled `metres` forward on the ground, for a body carried along by
  // its object instead of on its wheels (a parked car). Only the pose turns; the spin the tyre
  // works with stays as it was.
  void Roll(float metres);
  Rigidbody* attachedRigidbody() const;
  float compression() const;  // m of travel used, 0 fully extended
  // `radius` within the range the wheel handles; an out-of-range radius is reported once.
  float SafeRadius() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The simulation's own state, for the physics module.
  WheelState& sim() const { return *sim_; }

 private:
  std::unique_ptr<WheelState> sim_;
};

}  // namespace engine

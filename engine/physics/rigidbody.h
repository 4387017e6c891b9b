#pragma once
// A simulated body. Its colliders (on its object and on children without a body of their own)
// form one compound shape. Dynamic bodies write their pose to the transform after each step;
// kinematic bodies follow their transform; moving a dynamic body's transform from game code
// teleports it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Collider;
struct RigidbodyState;

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody : public Component {
 public:
  TORBAKK_COMPONENT(Rigidbody)
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1;             // kg; non-positive values are clamped with an error
  float drag = 0;             // 1/s, linear velocity damping
  float angularDrag = 0.05f;  // 1/s
  bool useGravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  math::Vector3 velocity() const;  // m/s, world
  void SetVelocity(const math::Vector3& v);
  math::Vector3 angularVelocity() const;  // rad/s, world
  void SetAngularVelocity(const math::Vector3& w);
  // Local to the body's object; automatic (volume-weighted collider centres) until set.
  math::Vector3 centerOfMass() const;
  void SetCenterOfMass(const math::Vector3& local);
  void ResetCenterOfMass();
  math::Vector3 worldCenterOfMass() const;
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  // A parked body sleeps and is left out of the simulation: moving its object moves it (its
  // bounds follow, so others still meet it) without waking it, and wheels do not drive it. Only
  // a hit from an awake body wakes it. Unparking wakes it.
  void SetParked(bool parked);
  bool parked() const;

  void AddForce(const math::Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const math::Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const math::Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const math::Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const math::Vector3& force, const math::Vector3& position,
                          ForceMode mode = ForceMode::Force);
  math::Vector3 GetPointVelocity(const math::Vector3& worldPoint) const;

  // Pose of the body's object as the simulation holds it.
  math::Vector3 position() const;
  math::Quaternion rotation() const;
  // Kinematic: moves there during the next step (pushing what it meets). Dynamic: teleports.
  void MovePosition(const math::Vector3& p);
  void MoveRotation(const math::Quaternion& q);

  // In the physics world (built).
  bool Live() const;
  // The colliders of the compound shape, by child index.
  const std::vector<Collider*>& compoundColliders() const;
  // `mass` within the range the solver handles; an out-of-range mass is reported once.
  float SafeMass() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The simulation's own state, for the physics module.
  RigidbodyState& sim() const { return *sim_; }

 private:
  bool isKinematic_ = false;
  std::unique_ptr<RigidbodyState> sim_;
};

}  // namespace engine

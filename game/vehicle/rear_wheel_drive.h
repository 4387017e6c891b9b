#pragma once
// Drives the player's truck: tracks its progress along the road, steers toward the road ahead
// and turns the throttle into wheel torque (start push, slope help, holding torque, tutorial
// rules), then rolls the truck out to the finish target after a win or stops it after a loss.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"

namespace engine {
class ParticleSystem;
class Rigidbody;
class WheelCollider;
}  // namespace engine

namespace game {

class HermitSpline;
class Level;
class Vehicle;

class RearWheelDrive : public engine::Component {
 public:
  TORBAKK_COMPONENT(RearWheelDrive)

  static constexpr float kSearchWindow = 20;       // m of road searched ahead of the last progress
  static constexpr float kForwardPoint = 6;        // m ahead: the published road point
  static constexpr float kSteerPoint = 12;         // m ahead: the steering target
  static constexpr float kStartPushTorque = 4000;  // N·m per wheel
  static constexpr float kStartPushDistance = 10;  // m from the start position
  static constexpr float kStartPushSpeed = 30;     // km/h
  static constexpr float kFinishTorque = 800;      // N·m per wheel, the roll-out after a win

  std::vector<engine::Ref<engine::WheelCollider>> wheels;  // driven; those ahead of the origin steer
  float maxAngle = 30;                                     // deg at full deflection
  engine::Ref<engine::Rigidbody> rigid;
  engine::Ref<Vehicle> vehicle;
  std::vector<engine::Ref<engine::ParticleSystem>> particles;

  // Class-wide state, reset for every new World.
  struct Shared {
    float progress = 0;        // along the road spline, never decreasing within a run
    float distanceToRoad = 0;  // m, ground plane
    float nextGameLoopTorqueMul = 1;
    bool eachDimensionClosestPoint = false;
  };
  static Shared shared;

  // km/h
  float Speed() const;
  float CalculateSteering();
  float SteerAngle(const engine::math::Vector3& pos) const;
  void ApplyTorque(float torque);
  void ApplySteer(float steerAngle);
  void ApplyBrake(float brake);
  void ParticleState(bool state);

  // Torque of the latest step, N·m per driven wheel.
  float currentTorque() const { return torque; }
  // Holding brake of the latest step, N·m per driven wheel.
  float currentBrake() const { return brakeTorque; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void RollOut(float dt);
  void Drive(float dt);
  // m/s along the truck's nose (positive while it climbs forward).
  float UphillSpeed() const;

  // The level's road spline, taken on first use (through its level, so a reload cannot leave it
  // dangling).
  const HermitSpline* Spline();
  engine::Ref<Level> spline;
  float torque = 0;
  float brakeTorque = 0;
  engine::math::Vector3 closestPoint;
  engine::math::Vector3 relativeVector;
  float xAngle = 0;
  float torqueAngleMultiplier = 1;
  float finishDistance = std::numeric_limits<float>::max();
  bool stopFinishing = false;
  float finishingTime = 0;
  bool emission = false;
  // Which wheels steer (ahead of the origin), worked out again when the wheels or the hierarchy
  // change or a wheel is moved on the truck.
  struct Steered {
    const engine::WheelCollider* wheel;
    engine::math::Vector3 local;  // the wheel's local position when worked out
    bool ahead;
  };
  std::vector<Steered> steered_;
  std::uint64_t steeredHierarchy_ = ~std::uint64_t{0};
};
inline RearWheelDrive::Shared RearWheelDrive::shared;

}  // namespace game

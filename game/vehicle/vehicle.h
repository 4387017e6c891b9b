#pragma once
// The player's truck: placement at the level start, masses and trailers, the per-frame
// measurements every other system reads, fuel, coins and the end conditions that lose a run.
// The measurements are class-wide so the camera, sounds and HUD can read them without a handle.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/vector3.h"
#include "engine/physics/wheel_collider.h"
#include "game/run/lose_reason.h"

namespace engine {
class Rigidbody;
}  // namespace engine

namespace game {

class RearWheelDrive;

class Vehicle : public engine::Component {
 public:
  TORBAKK_COMPONENT(Vehicle)

  static constexpr float kOnRoadDistance = 5;        // m from the road centre that still pays coins
  static constexpr float kOffRoadLoseDistance = 50;  // m from the road centre that ends the run
  static constexpr float kBelowRoadLose = 30;        // m below the spline's lowest point
  static constexpr float kChecksAfterDistance = 70;  // m of road before the slow checks start

  // Published measurements.
  // Class-wide state, reset for every new World.
  struct Shared {
    float speed = 0;               // km/h
    float speedNormalized = 0;     // speed / 60, clamped
    float speedNormalized150 = 0;  // speed / 150, clamped
    // deg, pitch of the nose: positive while it points up the road.
    float angleY = 0;
    float angleYNormalized = 0;  // angleY / 90 in [-1, 1]
    // deg, tilt of the truck's up: negative while climbing on our roads (they run along +z), which
    // is what the slope torque and the stall rules test.
    float angleX = 0;
    float groundedNormalized = 0;  // share of `wheels` on the ground
    float totalDistance = 0;       // m driven on the road this run, ground plane
    float distance5sec = 100;      // m driven in the last full 5 s window
    bool ApplyForce = false;       // throttle held and fuel left
    engine::math::Vector3 ForwardPoint;
    engine::math::Vector3 ForwardPointDirecton;
    bool SpiritLevel = true;
    bool BlockStateVelocityBack = false;
  };
  static Shared shared;
  static inline engine::Event<> OnVehicleLoaded;

  // Template fields.
  engine::Ref<engine::Rigidbody> rigid;
  engine::Ref<engine::Rigidbody> trail;
  engine::Ref<engine::Rigidbody> trail2;
  std::vector<engine::Ref<engine::WheelCollider>> wheels;
  engine::Ref<engine::GameObject> animCoinsTarget;
  engine::TemplateRef trailer2Prefab;
  engine::Ref<engine::GameObject> trailerV1;
  engine::Ref<engine::GameObject> trailerV2;
  float truckMass = 700;     // kg
  float trailerMass = 300;   // kg
  float trailer2Mass = 300;  // kg
  bool flatt = false;
  bool pauseVehicle = false;
  engine::math::Vector3 startPosition;

  static Vehicle* Ins() { return engine::InstanceOf(ins_); }

  void PauseVehicle(bool pause);
  // The refill panel's EventRefill: a continued run starts its checks afresh.
  void Refill();
  // The game panel's restart button pulses while this holds.
  bool RestartHint() const { return noKeyTime > kRestartHintSeconds; }
  // m/s² of slowing of a rolling truck whose tank is dry, at a speed in m/s.
  static float DryDeceleration(float speedMs);
  // Coins of the k-th payment of one flight.
  static float FlyingCoins(int k, float moreCoinsNormalized);
  // What the k-th payment pays when the run's air coins so far are `paid` of at most `cap`.
  static float FlyingPayment(int k, float moreCoinsNormalized, float paid, float cap);

  int ExecutionOrder() const override { return -100; }  // measurements come first in the frame
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  static constexpr float kRestartHintSeconds = 5;

  void AddNextTrailer();
  void Measure();
  void RunChecks();
  bool FlyingCoinsStep(float dt);
  bool OverTheRoad() const;
  float AirCoinsCap() const;
  bool DistanceStep(float dt);
  // Burns `fuel` (the tank as read this frame) and stores it.
  bool FuelStep(bool pressing, float dt, float& fuel);
  bool RoadCheck(float dt);
  bool GroundCheck();
  void Lose(LoseReason reason);
  void DryResistance(engine::Rigidbody* body, float dt);

  float nextGameLoopMassMul = 1.3f;

  engine::math::Vector3 prevPos;
  float deltaDist = 0;
  float coins = 0;
  float flyginTime = 0;
  int flyingCombo = 0;
  float flyingCoinsPaid = 0;                 // this run's air coins
  engine::Ref<engine::GameObject> coinAnim;  // the label of the latest flying payment
  engine::Ref<RearWheelDrive> drive;         // found at start: the ground check reads its wheels
  float distance5secTimer = 0;
  float tmpDistance5sec = 0;
  int noRoadCounter = 0;
  float rayInterval = 0;
  float speedConditionTime = 0;
  float distance5SecConditionTime = 0;
  float noKeyTime = 0;
  float slowSpeed = 0;
  float checkGroundTime = 0;
  engine::WheelHit wheelHit;
  float tutorialTimer = 0;
  float refillInterval = 0;
  engine::math::Vector3 rigidVel;
  engine::math::Vector3 trailVel;
  int refillToken_ = 0;  // subscription to the refill panel

  static inline engine::Ref<Vehicle> ins_;
  friend struct VehicleStatics;
  friend struct VehicleInspector;  // tests read the per-run timers
};
inline Vehicle::Shared Vehicle::shared;

}  // namespace game

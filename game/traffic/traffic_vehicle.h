#pragma once
// A traffic car created by a spawner: follows the spawner's path, slows on bends, pauses while the
// refill offer is up, checks for road under it and removes itself when it leaves the path, falls
// off the road or is sent away and out of sight behind the truck.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/draw_follower.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {
class GameObject;
class MeshRenderer;
class Rigidbody;
class WheelCollider;
}  // namespace engine

namespace game {

class HermitSpline;
class Traffic;

class TrafficVehicle : public engine::DrawFollower {
 public:
  TORBAKK_COMPONENT(TrafficVehicle)

  static constexpr float kRayInterval = 1;   // s between road checks
  static constexpr int kMaxRoadMisses = 2;   // more misses in a row start the removal
  static constexpr float kSpawnLift = 0.7f;  // m above the path
  static constexpr float kWreckPoll = 0.3f;  // s
  static constexpr float kWreckLinger = 3;   // s
  // Far from the truck a car drops to a cheaper model: it rides its path at the pace it would
  // drive (a point on the path a frame) instead of driving on its wheels (rays, tyres and
  // contacts in every substep), and drives again well before the truck can meet it.
  static constexpr float kParkDistance = 160;           // m from the truck beyond which a car rides
  static constexpr float kWakeDistance = 130;           // m from the truck within which it drives
  static constexpr float kMaxRideAcceleration = 9.81f;  // m/s², at most what tyres give
  static constexpr float kSettledSpeed = 0.5f;          // m/s of vertical speed below which a car may ride

  std::vector<engine::Ref<engine::WheelCollider>> front;       // steered
  std::vector<engine::Ref<engine::WheelCollider>> powerWheel;  // driven
  engine::Ref<engine::WheelCollider> wheel;                    // ground check
  float progress = 0;
  float maxAngle = 60;       // deg for a target fully to the side
  float torque = 300;        // N·m below the speed limit
  float maxSpeedOnBend = 8;  // m/s
  float maxSpeed = 15;       // m/s
  float speed = 0;           // m/s
  bool tryDestroy = false;   // sent away by the spawner
  bool destroing = false;    // removal has begun
  int noRoadCounter = 0;
  float rayInterval = 0;  // s until the next road check
  float steerAngle = 0;   // deg, positive right

  void Initialize(Traffic* traffic, const HermitSpline* spline, float progress, float mass, float torque,
                  float maxSpeed, float sniffness);
  float CalculateSteering();
  bool IsGrounded() const;
  void PauseVehicle(bool pause);
  void ClearCar(float delay);
  void DestroyInstant();
  // Authoring: every wheel drives, the first two steer.
  void Create();

  bool paused() const { return pauseVehicle; }
  bool riding() const { return ridingPath; }
  Traffic* owner() const { return traffic.get(); }

  void Update() override;
  void FixedUpdate() override;
  // The tyres shown follow their wheels in drawn frames.
  void BeforeDraw() override;
  void OnDestroy() override;

 private:
  engine::Task ClearCarCoro();
  bool Visible() const;
  // Takes the car out of its spawner's count, once.
  void Release();
  // Starts or ends riding the path as the truck and the camera come and go; true while riding.
  bool UpdateRide(engine::Rigidbody& body, float dt);
  // One frame along the path at the pace the car would drive.
  void Ride(float dt);
  // Finds the tyre shown for each wheel (the wheel object's first child with a mesh).
  void FindTyres();

  // A wheel and the tyre mesh that shows it: the tyre turns with the wheel's steering and rolling.
  struct Tyre {
    engine::Ref<engine::WheelCollider> wheel;
    engine::Ref<engine::GameObject> shape;
    engine::math::Quaternion rest;  // the shape's own rotation under the wheel, as authored
    bool steers = false;
  };

  const HermitSpline* spline = nullptr;  // owned by the spawner, the car's parent
  engine::Ref<Traffic> traffic;
  engine::Ref<engine::Rigidbody> rigid;
  engine::Ref<engine::MeshRenderer> renderer;
  engine::math::Vector3 relativeVector;
  bool pauseVehicle = false;
  engine::math::Vector3 rigidVel;
  bool released = false;
  bool ridingPath = false;
  float rideSpeed = 0;         // m/s along the path while riding
  float rideLift = 0;          // m, the car's height above its path point when it began riding
  float rideAcceleration = 0;  // m/s² towards the speed limit while riding
  std::vector<Tyre> tyres;
  bool tyresFound = false;
};

}  // namespace game

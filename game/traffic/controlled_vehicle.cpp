/*
 * Drives a wheeled body along a spline by physics. Awake builds the path and finds the body; once
 * the run has started, each Update turns the direction to a point ahead into a steering angle,
 * caps the speed on bends and picks the motor torque. The progress field carries the path position
 * from one frame's search to the next.
 */
#include "game/traffic/controlled_vehicle.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/run/game_manager.h"
#include "game/traffic/spline_steering.h"
#include "game/traffic/waypoint_path.h"

namespace game {

using engine::math::Vector3;

namespace {
const auto kReg = engine::ComponentType<ControlledVehicle>("ControlledVehicle")
                      .Field("front", &ControlledVehicle::front)
                      .Field("powerWheel", &ControlledVehicle::powerWheel)
                      .Field("progress", &ControlledVehicle::progress)
                      .Field("maxAngle", &ControlledVehicle::maxAngle)
                      .Field("torque", &ControlledVehicle::torque)
                      .Field("maxSpeedOnBend", &ControlledVehicle::maxSpeedOnBend)
                      .Field("maxSpeed", &ControlledVehicle::maxSpeed)
                      .Field("wayPointsParent", &ControlledVehicle::wayPointsParent)
                      .Field("blockSteerAngle", &ControlledVehicle::blockSteerAngle)
                      .Field("blockedAngle", &ControlledVehicle::blockedAngle);
}  // namespace

void ControlledVehicle::Awake() {
  CreateSpline();
  rigid = gameObject().GetComponentInChildren<engine::Rigidbody>(true);
}

void ControlledVehicle::CreateSpline() { spline = WaypointPath::Build(wayPointsParent.get(), wayPoints); }

float ControlledVehicle::CalculateSteering() {
  // A path needs two points; without them progress stays put and the wheels point straight ahead.
  if (spline.ControlPointCount() < 2) return 0;
  SplineSteering::Track(spline, transform(), progress, relativeVector);
  // The vector has unit length, so x runs from -1 to 1: x = 0.5 with maxAngle 45 steers 22.5
  // degrees.
  return relativeVector.x * maxAngle;
}

void ControlledVehicle::Update() {
  engine::Rigidbody* body = rigid.get();
  if (!GameManager::shared.GameStared) {
    if (body) {
      const Vector3 v = body->velocity();
      body->SetVelocity({v.x, 0, v.z});
    }
    return;
  }
  steerAngle = CalculateSteering();
  // The steering is worked out even while blocked, so progress keeps up with the vehicle and
  // normal steering can resume from the right place.
  if (blockSteerAngle) steerAngle = blockedAngle;
  for (auto& w : front)
    if (w) w->steerAngle = steerAngle;
  if (!body) return;
  const Vector3 v = body->velocity();
  speed = v.magnitude();
  if (std::fabs(steerAngle) > SplineSteering::kBendAngle && speed > maxSpeedOnBend)
    body->SetVelocity(
        Vector3::Lerp(v, v / speed * maxSpeedOnBend, engine::Time::deltaTime() * SplineSteering::kBendRate));
  // At or above maxSpeed the torque drops to a small value; no brake is applied.
  const float drive = speed < maxSpeed ? torque : SplineSteering::kCoastTorque;
  for (auto& w : powerWheel)
    if (w) w->motorTorque = drive;
}

}  // namespace game

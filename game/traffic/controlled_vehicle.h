#pragma once
// A scripted vehicle placed in a level with a path of its own; roadside scenes steer it from
// outside (blockSteerAngle, torque). It has no removal and no pause.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "game/road/hermit_spline.h"

namespace engine {
class Rigidbody;
class WheelCollider;
}  // namespace engine

namespace game {

class ControlledVehicle : public engine::Component {
 public:
  TORBAKK_COMPONENT(ControlledVehicle)

  std::vector<engine::Ref<engine::WheelCollider>> front;
  std::vector<engine::Ref<engine::WheelCollider>> powerWheel;
  float progress = 0;
  float maxAngle = 45;        // deg
  float torque = 300;         // N·m
  float maxSpeedOnBend = 40;  // m/s
  float maxSpeed = 40;        // m/s
  float speed = 0;            // m/s
  engine::Ref<engine::GameObject> wayPointsParent;
  bool blockSteerAngle = false;
  float blockedAngle = 20;  // deg held while blocked
  float steerAngle = 0;     // deg

  void Awake() override;
  void Update() override;

  void CreateSpline();
  float CalculateSteering();
  const HermitSpline& path() const { return spline; }
  engine::Rigidbody* body() const { return rigid.get(); }

 private:
  HermitSpline spline;
  std::vector<engine::Ref<engine::GameObject>> wayPoints;
  engine::Ref<engine::Rigidbody> rigid;
  engine::math::Vector3 relativeVector;
};

}  // namespace game

/*
 * Holds a camera rig on an anchor and turns a separate part of it toward the truck. Awake must
 * come first, because Start places the rig with the distance derived there and takes the first
 * aim. LateUpdate then sets the position again each frame, refreshes the aim on a countdown and
 * eases a second vector after it, which is what Turn applies.
 */
#include "game/camera/camera_move.h"

#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/run/game_manager.h"
#include "game/vehicle/vehicle.h"

namespace game {
namespace {
using engine::math::Vector3;

const auto kReg = engine::ComponentType<CameraMove>("CameraMove")
                      .Field("target", &CameraMove::target)
                      .Field("offset", &CameraMove::offset)
                      .Field("rotateTran", &CameraMove::rotateTran);
const bool kReset = engine::StaticState::Register(CameraMove::shared);
}  // namespace

void CameraMove::Awake() { minDist_ = kMinDistFactor * offset.magnitude(); }

// Writes `aim` only when a truck exists, so on failure callers keep their previous aim.
bool CameraMove::AimAtTruck(Vector3& aim, bool ahead) const {
  Vehicle* v = Vehicle::Ins();
  if (!v) return false;
  const engine::Transform& t = v->transform();
  aim = (ahead ? t.position() + t.forward() * kAimAhead : t.position()) - transform().position();
  return true;
}

// A zero vector has no direction to look along, so the old rotation stays.
void CameraMove::Turn(const Vector3& look) {
  if (!rotateTran || look.sqrMagnitude() <= 0) return;
  rotateTran->transform().SetRotation(engine::math::Quaternion::LookRotation(look, Vector3::up()));
}

void CameraMove::Start() {
  if (target) transform().SetPosition(target->transform().position() + offset.normalized() * minDist_);
  Vector3 aim;
  if (!AimAtTruck(aim, true)) return;
  targetLook = targetLook2 = aim;
  Turn(aim);
}

void CameraMove::LateUpdate() {
  const float dt = engine::Time::deltaTime();
  if (target) transform().SetPosition(target->transform().position() + offset.normalized() * dist_);
  delay_ -= dt;
  if (delay_ < 0) {
    AimAtTruck(targetLook, true);
    delay_ = kRefreshPeriod;
  }
  Vector3 truck;
  // After a win without a truck, the last stored aim stays in use.
  if (GameManager::shared.GameWin && AimAtTruck(truck, false)) {
    targetLook2 = Vector3::Lerp(targetLook2, truck, dt);
  } else {
    targetLook2 = Vector3::Lerp(targetLook2, targetLook, dt);
  }
  Turn(targetLook2);
}

}  // namespace game

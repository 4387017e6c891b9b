/*
 * Shows a physics wheel by placing a copy of a model at the collider's pose. Start finds the
 * collider and makes the copy, and BeforeDraw then moves it. Without a collider nothing runs;
 * without a copy only `newWheel` is kept up to date.
 */
#include "game/vehicle/wheel_model.h"

#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/wheel_collider.h"

namespace game {

using engine::math::Vector3;

namespace {
const auto kReg = engine::ComponentType<WheelModel>("WheelModel")
                      .Field("wheelShape", &WheelModel::wheelShape)
                      .Field("target", &WheelModel::target)
                      .Field("reflect", &WheelModel::reflect)
                      .Field("sceleFactor", &WheelModel::sceleFactor);
}  // namespace

void WheelModel::Start() {
  wheel = GetComponent<engine::WheelCollider>();
  if (!wheel) {
    engine::Log::Error("WheelModel on '{}' has no WheelCollider beside it", gameObject().Path());
    return;
  }
  wheel->GetWorldPose(p, q);
  initWheel = transform().InverseTransformPoint(p);
  if (!wheelShape.valid()) {
    engine::Log::Error("WheelModel on '{}' has no wheelShape; no wheel is shown", gameObject().Path());
    return;
  }
  ws = engine::Instantiate(wheelShape, &wheel->transform());
  if (!ws) return;
  shapeTransform = &ws->transform();
  shapeTransform->SetLocalPosition(target ? target->transform().localPosition() : Vector3::zero());
  if (reflect) {
    const Vector3 s = shapeTransform->localScale();
    // Negating x alone mirrors the shape sideways.
    shapeTransform->SetLocalScale({-s.x * sceleFactor, s.y * sceleFactor, s.z * sceleFactor});
  }
}

void WheelModel::Update() {
  if (!wheel) return;
  // The drive controller sets its own wheels again every physics step.
  wheel->motorTorque = 1;
}

void WheelModel::BeforeDraw() {
  if (!wheel) return;
  wheel->GetWorldPose(p, q);
  newWheel = transform().InverseTransformPoint(p);
  // `shapeTransform` is set only once `ws` exists and is valid only while it lives, so this check
  // must precede every use below.
  if (!ws) return;
  // Only the height follows the suspension; x and z stay at the target's.
  if (target) {
    const Vector3 t = target->transform().localPosition();
    shapeTransform->SetLocalPosition({t.x, newWheel.y, t.z});
  } else if (shapeTransform->parent() == &transform()) {
    // Placed under this wheel: its local position is the pose's, worked out just above.
    shapeTransform->SetLocalPosition(newWheel);
  } else {
    // Under another parent the local pose would be wrong, so the world position is used.
    shapeTransform->SetPosition(p);
  }
  shapeTransform->SetRotation(q);
}

}  // namespace game

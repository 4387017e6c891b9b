/*
 * Turns a trigger volume into a one-time handover of camera settings. Contact with a collider is
 * resolved to the object that owns the body, BodyEntered filters it by layer, and the zone's own
 * forward, negated, becomes the direction given to the follow camera. The editing operations work
 * from the other end, rotating the zone so that this negation yields the chosen preset.
 */
#include "game/camera/camera_trigger.h"

#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/camera/smooth_follow.h"
#include "game/vehicle/vehicle.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<CameraTrigger>("CameraTrigger")
                      .Field("offsetSpeed", &CameraTrigger::offsetSpeed)
                      .Field("newCameraMethod", &CameraTrigger::newCameraMethod)
                      .Field("followMethod", &CameraTrigger::followMethod)
                      .Field("cameraDamp", &CameraTrigger::cameraDamp)
                      .Field("distanceFactor", &CameraTrigger::distanceFactor)
                      .Field("disableSpiritLevel", &CameraTrigger::disableSpiritLevel)
                      .Field("offset1", &CameraTrigger::offset1)
                      .Field("toFwdRight", &CameraTrigger::toFwdRight)
                      .Field("toFwdLeft", &CameraTrigger::toFwdLeft)
                      .Field("toLeft", &CameraTrigger::toLeft)
                      .Field("toRight", &CameraTrigger::toRight)
                      .Field("to60Left", &CameraTrigger::to60Left)
                      .Field("to60Right", &CameraTrigger::to60Right)
                      .Field("toForward5Left", &CameraTrigger::toForward5Left);
}  // namespace

void CameraTrigger::OnTriggerEnter(engine::Collider& other) {
  // The truck's colliders sit on its children; its body's object decides.
  engine::Rigidbody* body = other.attachedRigidbody();
  BodyEntered(body ? body->gameObject() : other.gameObject());
}

// Bodies on other layers return before the flag is set, so they do not use up the zone. The truck
// does use it up, even when no follow camera exists to receive the settings.
void CameraTrigger::BodyEntered(engine::GameObject& body) {
  if (triggered || body.layer() != engine::LayerMask::NameToLayer(kVehicleLayer)) return;
  Vehicle::shared.SpiritLevel = !disableSpiritLevel;
  triggered = true;
  if (SmoothFollow* follow = SmoothFollow::Ins())
    follow->SetOffset(OffsetFor(transform().forward()), offsetSpeed, newCameraMethod, followMethod,
                      cameraDamp, distanceFactor);
}

// Forward becomes the negated preset and OffsetFor negates it back: (-16, 12, -4), of length about
// 20.4, reaches the camera as roughly (-0.78, 0.59, -0.20).
void CameraTrigger::Face(const engine::math::Vector3& preset) {
  transform().SetRotation(PresetRotation(preset));
}

void CameraTrigger::ToFwdLeft() {
  Face(toFwdLeft);
  normalized = (-toFwdLeft).normalized();
}

void CameraTrigger::ToFwdRight() {
  Face(toFwdRight);
  normalized = (-toFwdRight).normalized();
}

}  // namespace game

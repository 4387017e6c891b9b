/*
 * Fires once, when the truck first touches the volume, and hands the trigger's settings to the
 * driving code. OnTriggerEnter filters by layer and sets `triggered` before any effect, so the
 * truck's other colliders and later passes change nothing. Vibration, horn and `flatt` act only
 * when set, while the last three settings go into class-wide state as they are, false included.
 */
#include "game/vehicle/vehicle_trigger.h"

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/vehicle/rear_wheel_drive.h"
#include "game/vehicle/vehicle.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<VehicleTrigger>("VehicleTrigger")
                      .Field("vibration", &VehicleTrigger::vibration)
                      .Field("horn1", &VehicleTrigger::horn1)
                      .Field("flatt", &VehicleTrigger::flatt)
                      .Field("eachDimensionClosestPoint", &VehicleTrigger::eachDimensionClosestPoint)
                      .Field("BlockStateVelocityBack", &VehicleTrigger::BlockStateVelocityBack)
                      .Field("spiritLevel", &VehicleTrigger::spiritLevel);
}  // namespace

void VehicleTrigger::OnTriggerEnter(engine::Collider& other) {
  // The body's object decides: a part of the truck counts as the truck.
  engine::Rigidbody* body = other.attachedRigidbody();
  // A collider with no rigidbody is judged by its own object's layer.
  const engine::GameObject& g = body ? body->gameObject() : other.gameObject();
  if (g.layer() != engine::layers::Vehicle || triggered) return;
  triggered = true;
  if (vibration) {
    Vibration::PlaySlightVibe();
  }
  if (horn1) {
    if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::horn2, 0.5f);
  }
  if (flatt) {
    if (Vehicle* v = Vehicle::Ins()) v->flatt = true;
  }
  // Unconditional: after a trigger with spiritLevel false, the next one with true switches it back
  // on.
  RearWheelDrive::shared.eachDimensionClosestPoint = eachDimensionClosestPoint;
  Vehicle::shared.BlockStateVelocityBack = BlockStateVelocityBack;
  Vehicle::shared.SpiritLevel = spiritLevel;
}

}  // namespace game

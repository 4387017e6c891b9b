/*
 * Starts the action receivers around a trigger when a vehicle body enters it, searching under the
 * trigger's parent or, without one, under the trigger itself.
 */
#include "game/props/action_rigid_trigger.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/props/action_receiver.h"
#include "game/util/vehicle_layer.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<ActionRigidTrigger>("ActionRigidTrigger");
}  // namespace

engine::GameObject& ActionRigidTrigger::Group() const {
  engine::Transform* group = transform().parent();
  return group ? group->gameObject() : gameObject();
}

void ActionRigidTrigger::Start() {
  receivers_.clear();
  Group().GetComponentsInChildren(receivers_, true);
}

void ActionRigidTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!IsVehicleBody(other)) return;
  // Rebuilt because these are raw pointers: a receiver destroyed since the last search would
  // dangle.
  receivers_.clear();
  Group().GetComponentsInChildren(receivers_, true);
  for (ActionReceiver* r : receivers_) r->StartActon();
}

}  // namespace game

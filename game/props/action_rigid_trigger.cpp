#include "game/props/action_rigid_trigger.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/props/action_receiver.h"
#include "game/util/vehicle_layer.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<ActionRigidTrigger>("ActionRigidTrigger");
}  // namespace

void ActionRigidTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!IsVehicleBody(other)) return;
  engine::Transform* group = transform().parent();
  engine::GameObject& root = group ? group->gameObject() : gameObject();
  for (ActionReceiver* r : root.GetComponentsInChildren<ActionReceiver>(true)) r->StartActon();
}

}  // namespace game

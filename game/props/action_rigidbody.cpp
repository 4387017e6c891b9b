/*
 * Keeps a rigid body kinematic until its first action, and does nothing on an object without one.
 */
#include "game/props/action_rigidbody.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<ActionRigidbody>("ActionRigidbody");
}  // namespace

void ActionRigidbody::Awake() {
  if (auto* rb = gameObject().GetComponent<engine::Rigidbody>()) rb->SetIsKinematic(true);
}

void ActionRigidbody::Release() {
  if (auto* rb = gameObject().GetComponent<engine::Rigidbody>()) {
    rb->SetIsKinematic(false);
    rb->WakeUp();
  }
}

void ActionRigidbody::StartActon() { Release(); }
// Stopping releases the body too; nothing here makes it kinematic again after Awake.
void ActionRigidbody::StopAction() { Release(); }

}  // namespace game

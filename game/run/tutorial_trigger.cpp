/*
 * Passes trigger contacts on to BodyEntered, which ignores objects off the vehicle layer and asks
 * for the panel with a short delay.
 */
#include "game/run/tutorial_trigger.h"

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/ui/panel_manager.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<TutorialTrigger>("TutorialTrigger");
}  // namespace

void TutorialTrigger::OnTriggerEnter(engine::Collider& other) {
  // The body's object decides: the truck's colliders sit on its children.
  engine::Rigidbody* body = other.attachedRigidbody();
  BodyEntered(body ? body->gameObject() : other.gameObject());
}

void TutorialTrigger::BodyEntered(engine::GameObject& body) {
  if (body.layer() != engine::LayerMask::NameToLayer(kVehicleLayer)) return;
  PanelManager::Show(kPanelTutorial, kPanelDelay);
  // Only this component goes, not its object, so later entries have no handler left to run.
  engine::Destroy(this);
}

}  // namespace game

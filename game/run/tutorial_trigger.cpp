#include "game/run/tutorial_trigger.h"

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "game/ui/panel_manager.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<TutorialTrigger>("TutorialTrigger");
}  // namespace

void TutorialTrigger::OnTriggerEnter([[maybe_unused]] engine::Collider& other) {
  // TODO(Collider): BodyEntered(other.gameObject()) once the physics module defines Collider.
}

void TutorialTrigger::BodyEntered(engine::GameObject& body) {
  if (body.layer() != engine::LayerMask::NameToLayer(kVehicleLayer)) return;
  PanelManager::Show(kPanelTutorial, kPanelDelay);
  engine::Destroy(this);
}

}  // namespace game

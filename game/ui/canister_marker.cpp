/*
 * Passes its own world position to the current gauge before drawing, and does nothing while no
 * gauge exists.
 */
#include "game/ui/canister_marker.h"

#include "engine/core/transform.h"
#include "game/ui/canister.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<CanisterMarker>("CanisterMarker");
}  // namespace

void CanisterMarker::BeforeDraw() {
  if (Canister* c = Canister::Ins()) c->SetPosition(transform().position());
}

}  // namespace game

#include "app/play/play_hooks.h"

#include "engine/core/static_state.h"

namespace app {

static const bool kReset = engine::StaticState::Register([] {
  PlayHooks::onEscape.Clear();
  // The overrides come from the command line once per process, not from a World.
});

}  // namespace app

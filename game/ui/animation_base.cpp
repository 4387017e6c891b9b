/*
 * Registers the do-nothing base as a component type of its own.
 */
#include "game/ui/animation_base.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<AnimationBase>("AnimationBase");
}  // namespace
}  // namespace game

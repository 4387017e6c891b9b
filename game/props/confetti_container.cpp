/*
 * Registers a component type that carries no data or behaviour.
 */
#include "game/props/confetti_container.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<ConfettiContainer>("ConfettiContainer");
}  // namespace
}  // namespace game

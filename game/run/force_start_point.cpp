/*
 * Registers the start marker as a component without any fields.
 */
#include "game/run/force_start_point.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<ForceStartPoint>("ForceStartPoint");
}
}  // namespace game

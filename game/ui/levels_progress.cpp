/*
 * Registers the picture lists and strip template of a component that only holds data; no behaviour
 * is defined here.
 */
#include "game/ui/levels_progress.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<LevelsProgress>("LevelsProgress")
                      .Field("locationsImg", &LevelsProgress::locationsImg)
                      .Field("attentionImg", &LevelsProgress::attentionImg)
                      .Field("lvlPref", &LevelsProgress::lvlPref);
}  // namespace
}  // namespace game

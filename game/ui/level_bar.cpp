/*
 * Registers the bar component and its three references by field name; LevelDot switches the green
 * and orange markers.
 */
#include "game/ui/level_bar.h"

#include "engine/ui/image.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<LevelBar>("LevelBar")
                      .Field("icon", &LevelBar::icon)
                      .Field("green", &LevelBar::green)
                      .Field("orange", &LevelBar::orange);
}  // namespace
}  // namespace game

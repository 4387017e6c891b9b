/*
 * Colours one level marker and writes its number. The three public states go through Mark, which
 * sets both markers on each bar, so no clearing call is needed between states.
 */
#include "game/ui/level_dot.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/level_bar.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<LevelDot>("LevelDot")
                      .Field("bars", &LevelDot::bars)
                      .Field("number", &LevelDot::number);
}  // namespace

void LevelDot::SetNumber(int n) {
  if (number) number->SetText(std::to_string(n));
}

void LevelDot::Green() { Mark(true, false); }
void LevelDot::Orange() { Mark(false, true); }
void LevelDot::Grey() { Mark(false, false); }

// Null bars and missing markers are skipped.
void LevelDot::Mark(bool green, bool orange) {
  for (const auto& b : bars) {
    if (!b) continue;
    if (b->green) b->green->SetActive(green);
    if (b->orange) b->orange->SetActive(orange);
  }
}

}  // namespace game

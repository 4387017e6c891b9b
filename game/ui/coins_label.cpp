/*
 * Eases a float toward the wallet and writes it out as a whole number. OnEnable jumps straight to
 * the wallet's value, Update closes part of the gap each frame, and both end in Refresh, which
 * compares with the numbers last written.
 */
#include "game/ui/coins_label.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/ui/text.h"
#include "game/progression/upgrades.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<CoinsLabel>("CoinsLabel")
                      .Field("coinsText", &CoinsLabel::coinsText)
                      .Field("additionalCoinsText", &CoinsLabel::additionalCoinsText);
}  // namespace

void CoinsLabel::OnEnable() {
  // -1 differs from a count of zero or more, so the next Refresh writes the texts.
  shownCoins_ = shownRunCoins_ = -1;
  coinsTarget = Upgrades::Coins() + kBias;
  Refresh();
}

void CoinsLabel::Update() {
  // Lerp may stop just short: for 100 coins it aims at 100.4, so 100.1 already shows 100.
  coinsTarget =
      engine::math::Mathf::Lerp(coinsTarget, Upgrades::Coins() + kBias, kRate * engine::Time::deltaTime());
  Refresh();
}

void CoinsLabel::Refresh() {
  // Texts change only when the shown number does, so a steady counter costs nothing per frame.
  const auto shown = static_cast<long long>(coinsTarget);
  if (coinsText && shown != shownCoins_) {
    shownCoins_ = shown;
    coinsText->SetText(std::to_string(shown));
  }
  if (engine::Text* extra = additionalCoinsText.get()) {
    const float run = Upgrades::shared.LevelCoins;
    const auto runShown = static_cast<long long>(run);
    if (runShown != shownRunCoins_) {
      shownRunCoins_ = runShown;
      extra->SetText("+" + std::to_string(runShown));
    }
    if (extra->gameObject().activeSelf() != (run > 0)) extra->gameObject().SetActive(run > 0);
  }
}

}  // namespace game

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
  coinsTarget = Upgrades::Coins() + kBias;
  Refresh();
}

void CoinsLabel::Update() {
  coinsTarget =
      engine::math::Mathf::Lerp(coinsTarget, Upgrades::Coins() + kBias, kRate * engine::Time::deltaTime());
  Refresh();
}

void CoinsLabel::Refresh() {
  if (coinsText) coinsText->SetText(std::to_string(static_cast<long long>(coinsTarget)));
  if (engine::Text* extra = additionalCoinsText.get()) {
    const float run = Upgrades::LevelCoins;
    extra->SetText("+" + std::to_string(static_cast<long long>(run)));
    extra->gameObject().SetActive(run > 0);
  }
}

}  // namespace game

#pragma once
// The wallet counter: counts smoothly toward the wallet, with the run's coins beside it.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

namespace game {

class CoinsLabel : public engine::Component {
 public:
  TORBAKK_COMPONENT(CoinsLabel)

  static constexpr float kRate = 10;  // lerp factor per second
  // Keeps the truncated display from showing one less than a whole wallet.
  static constexpr float kBias = 0.4f;

  engine::Ref<engine::Text> coinsText;
  engine::Ref<engine::Text> additionalCoinsText;  // optional
  float coinsTarget = 0;                          // the displayed value

  void OnEnable() override;
  void Update() override;

 private:
  void Refresh();
  long long shownCoins_ = -1;
  long long shownRunCoins_ = -1;
};

}  // namespace game

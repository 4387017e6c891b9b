#pragma once
// Shows the kit's cross-promotion video tile on the game panel once it is ready and allowed.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

class CrosspromoController : public engine::Component {
 public:
  TORBAKK_COMPONENT(CrosspromoController)

  static CrosspromoController* Ins();

  bool cpIsShown = false;
  // The tile's container on the game panel; the tile moves it to its vertical place.
  engine::Ref<engine::GameObject> tileContainer;

  // Whether the upgrade shop's golden frame currently offers the coin multiplier, which moves the
  // tile up. The shop sets this hook (ads sit below progression, so they ask rather than include).
  // Class-wide state, reset for every new World.
  struct Shared {
    std::function<bool()> goldenFrameIsMoreCoins;
  };
  static Shared shared;

  void ShowCrossPromo();
  void HidePlovoVideoAd();

  void Awake() override;

  static constexpr float kTileYWithGoldenFrame = 120;
  static constexpr float kTileY = 76;

 private:
  engine::Task ShowCrosspromoCoro();
  static inline engine::Ref<CrosspromoController> ins;
};
inline CrosspromoController::Shared CrosspromoController::shared;

}  // namespace game

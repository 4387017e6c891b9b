#pragma once
// A pooled floating label in the world: a coin and "+amount" that rise and fade where the truck
// earned coins. Showing it is what credits those coins to the run; inactive means free.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace game {

class AddCoinAnim : public engine::Component {
 public:
  TORBAKK_COMPONENT(AddCoinAnim)

  static constexpr float kFullSeconds = 0.3f;  // s at full opacity before the fade
  static constexpr float kFadeRate = 4;        // alpha per second

  engine::Ref<engine::SpriteRenderer> sprite;
  engine::Ref<engine::TextMesh> text;
  float time = 0;  // s since the current showing began
  engine::math::Color col;

  // Under `par` at its position (rising yMove units) or, without `par`, at `pos`; adds `coins`
  // to the run's coins.
  void Show(float coins, engine::GameObject* par, const engine::math::Vector3& pos, float yMove);

  void Update() override;
};

}  // namespace game

#pragma once
// One coin sprite flying into the wallet: it starts scattered around `from` (a little above it),
// flies to around `to`, then shrinks away and is removed.
#include <functional>

#include "engine/core/component_registry.h"
#include "engine/math/vector3.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class CoinFlight {
 public:
  static constexpr float kFlightSeconds = 0.6f;
  static constexpr float kSpreadStart = 100;  // canvas units around the start
  static constexpr float kSpreadEnd = 30;     // canvas units around the target
  static constexpr float kLift = 20;          // canvas units above the start
  static constexpr float kShrinkSeconds = 0.2f;

  // The coin made from `coin` under `parent`, or null when the template cannot be built;
  // `onArrive` runs when it reaches the target.
  static engine::GameObject* Fly(const engine::TemplateRef& coin, engine::Transform* parent,
                                 const engine::math::Vector3& from, const engine::math::Vector3& to,
                                 std::function<void()> onArrive = {});
};

}  // namespace game

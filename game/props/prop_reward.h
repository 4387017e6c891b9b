#pragma once
// What a prop hit pays and shows: coins through a floating label, sparks from the garage's
// template. Shared by the props and the bison.
#include "engine/math/vector3.h"

namespace engine {
class Transform;
}

namespace game {

struct PropReward {
  static constexpr float kBase = 25;  // coins without the coin upgrade
  static constexpr float kStep = 5;   // rewards are multiples of this

  // Whole-process counts for the headless runner's summary.
  struct Shared {
    int paid = 0;     // rewards shown
    float coins = 0;  // their coins
  };
  static Shared shared;

  // 25 coins at coin level 0, rising to 75 at the top of the coin upgrade.
  static float Coins();
  // Pays Coins() through a free floating label at `point`; false when no label was free.
  static bool Pay(const engine::math::Vector3& point);
  // A spark at `point` facing along `normal`, under `parent` (the truck), scaled uniformly.
  static void Sparks(const engine::math::Vector3& point, const engine::math::Vector3& normal,
                     engine::Transform* parent, float scale);
};

}  // namespace game

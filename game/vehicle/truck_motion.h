#pragma once
// Motion rules the truck and its drive share.
#include "engine/math/vector3.h"

namespace engine {
class Rigidbody;
}

namespace game {

class TruckMotion {
 public:
  static constexpr float kKmh = 3.6f;               // km/h per m/s
  static constexpr float kTutorialNearFinish = 50;  // m: the tutorial eases off from here
  static constexpr float kTutorialAtFinish = 35;    // m: the tutorial stops the truck here

  // Eases the body's horizontal velocity toward zero at `rate` per second; its vertical stays.
  static void BrakeHorizontal(engine::Rigidbody* body, float rate, float dt);
  // Straight-line distance from `position` to the level's finish; infinite without one.
  static float DistanceToFinish(const engine::math::Vector3& position);
};

}  // namespace game

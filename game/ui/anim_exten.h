#pragma once
// Slide-out and scale-up moves shared by the start screen's elements.
namespace engine {
class Transform;
}

namespace game {

class AnimExten {
 public:
  static constexpr float kOffScreenX = -2000;  // world x (canvas pixels) left of any screen

  // Slides the element off to the left.
  static void MoveOut(engine::Transform* trans, float duration);
  // Scales the element to 1, from 0 when `begin`.
  static void ScaleUp(engine::Transform* trans, float duration, bool begin);
};

}  // namespace game

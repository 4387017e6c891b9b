#pragma once
// The click response of tiles and buttons: a quick shrink and spring back, then the action.
#include <functional>

namespace engine {
class Transform;
}

namespace game {

class PressPop {
 public:
  static constexpr float kScale = 0.9f;
  static constexpr float kHalfSeconds = 0.1f;

  // Restarts the pop on every press; each pop that completes calls `ButtonAnim` once.
  static void Play(engine::Transform* pressed, std::function<void()> ButtonAnim);
};

}  // namespace game

#pragma once
// The click response of tiles and buttons: a quick shrink and spring back, then the action.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"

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
  // The pop on a tile's or button's own object, then its ButtonAnim, unless it is gone by then.
  template <typename T>
  static void Then(T* pressed, void (T::*ButtonAnim)()) {
    engine::Ref<T> self(pressed);
    Play(&pressed->transform(), [self, ButtonAnim] {
      if (self) (self.get()->*ButtonAnim)();
    });
  }
};

}  // namespace game

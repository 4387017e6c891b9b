/*
 * Plays the press response: two yoyo halves of 0.1 s, so the action follows the press by about 0.2
 * s.
 */
#include "game/ui/press_pop.h"

#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace game {

void PressPop::Play(engine::Transform* pressed, std::function<void()> ButtonAnim) {
  if (!pressed) return;
  engine::Tween::Kill(pressed);
  // Restores full size first; a press in mid-pop would otherwise spring back to a partly shrunk
  // scale.
  pressed->SetLocalScale(engine::math::Vector3::one());
  engine::TweenScale(pressed, kScale, kHalfSeconds)
      .SetEase(engine::Ease::OutQuart)
      .SetLoops(2, engine::LoopType::Yoyo)
      .OnComplete(std::move(ButtonAnim));
}

}  // namespace game

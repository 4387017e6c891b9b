/*
 * Stateless tween helpers for interface elements. Both ignore null, activate the object and
 * replace the tweens running on its transform, so the latest call decides the motion.
 */
#include "game/ui/anim_exten.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace game {

void AnimExten::MoveOut(engine::Transform* trans, float duration) {
  if (!trans) return;
  trans->gameObject().SetActive(true);
  engine::Tween::Kill(trans);
  engine::TweenMoveX(trans, kOffScreenX, duration).SetEase(engine::Ease::OutQuart);
}

void AnimExten::ScaleUp(engine::Transform* trans, float duration, bool begin) {
  if (!trans) return;
  trans->gameObject().SetActive(true);
  engine::Tween::Kill(trans);
  // Without begin the growth starts at the current scale, so an element already at 1 doesn't
  // visibly jump.
  if (begin) trans->SetLocalScale(engine::math::Vector3::zero());
  engine::TweenScale(trans, 1, duration).SetEase(engine::Ease::OutQuart);
}

}  // namespace game

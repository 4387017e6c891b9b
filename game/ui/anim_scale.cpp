/*
 * Shows and hides an element by tweening its scale between 0 and 1. The three methods share the
 * transform as tween target, so each first kills what an earlier call left running; otherwise an
 * old hide could work against a new show.
 */
#include "game/ui/anim_scale.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<AnimScale>("AnimScale").Field("duration", &AnimScale::duration);
}  // namespace

void AnimScale::Show() {
  engine::Tween::Kill(&transform());
  gameObject().SetActive(true);
  // Restarts from 0 even if a hide was only half done, unlike Hide, which shrinks from the current
  // scale.
  transform().SetLocalScale(engine::math::Vector3::zero());
  engine::TweenScale(&transform(), 1, duration).SetEase(engine::Ease::OutQuart);
}

void AnimScale::Hide() {
  engine::Tween::Kill(&transform());
  engine::Ref<engine::GameObject> self(&gameObject());
  engine::TweenScale(&transform(), 0, duration).SetEase(engine::Ease::OutQuart).OnComplete([self] {
    // Deactivation waits for the end of the shrink, and the Ref guards against an object destroyed
    // meanwhile.
    if (self) self->SetActive(false);
  });
}

void AnimScale::HideInstant() {
  engine::Tween::Kill(&transform());
  transform().SetLocalScale(engine::math::Vector3::zero());
  gameObject().SetActive(false);
}

}  // namespace game

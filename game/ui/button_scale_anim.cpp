/*
 * Turns pointer events into a smoothed scale. The handlers only set flags and pass the event on to
 * the base class; Update moves the scale towards the pressed or resting size and stops touching it
 * once the rest is reached.
 */
#include "game/ui/button_scale_anim.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<ButtonScaleAnim>("ButtonScaleAnim");
}  // namespace

void ButtonScaleAnim::OnPointerDown(engine::PointerEventData& eventData) {
  // A new press during the spring back keeps the old rest; sampling at 0.9, say, would make the
  // button smaller for good.
  if (!animating_) rest_ = transform().localScale();
  animating_ = true;
  pointerDown = true;
  EventTrigger::OnPointerDown(eventData);
}

void ButtonScaleAnim::OnPointerUp(engine::PointerEventData& eventData) {
  pointerDown = false;
  EventTrigger::OnPointerUp(eventData);
}

void ButtonScaleAnim::OnEnable() {
  // Undoes a press that was cut off by disabling, before the flags are cleared.
  if (animating_) transform().SetLocalScale(rest_);
  animating_ = false;
  pointerDown = false;
}

void ButtonScaleAnim::Update() {
  if (!animating_) return;
  const engine::math::Vector3 target = pointerDown ? rest_ * kPressedScale : rest_;
  // At 0.02 s per frame this covers 0.4 of the remaining distance; from 0.05 s up the clamp
  // prevents overshoot.
  const float t = engine::math::Mathf::Clamp01(kRate * engine::Time::deltaTime());
  const engine::math::Vector3 s = engine::math::Vector3::Lerp(transform().localScale(), target, t);
  // The lerp only approaches its target, so the last thousandth is snapped to end the animation
  // exactly at rest.
  if (!pointerDown && (s - rest_).magnitude() < 1e-3f) {
    transform().SetLocalScale(rest_);
    animating_ = false;
    return;
  }
  transform().SetLocalScale(s);
}

}  // namespace game

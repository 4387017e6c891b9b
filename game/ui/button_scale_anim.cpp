#include "game/ui/button_scale_anim.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<ButtonScaleAnim>("ButtonScaleAnim");
}  // namespace

void ButtonScaleAnim::OnPointerDown(engine::PointerEventData& eventData) {
  pointerDown = true;
  EventTrigger::OnPointerDown(eventData);
}

void ButtonScaleAnim::OnPointerUp(engine::PointerEventData& eventData) {
  pointerDown = false;
  EventTrigger::OnPointerUp(eventData);
}

void ButtonScaleAnim::OnEnable() { pointerDown = false; }

void ButtonScaleAnim::Update() {
  const float target = pointerDown ? kPressedScale : 1.0f;
  const float t = kRate * engine::Time::deltaTime();
  const auto s = transform().localScale();
  transform().SetLocalScale({engine::math::Mathf::Lerp(s.x, target, t),
                             engine::math::Mathf::Lerp(s.y, target, t),
                             engine::math::Mathf::Lerp(s.z, target, t)});
}

}  // namespace game

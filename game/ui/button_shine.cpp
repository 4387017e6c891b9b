/*
 * Moves a highlight along a line by way of one shared number: the coroutine advances factor and
 * Update turns it into a position. In automatic mode enabling starts an endless loop of wait and
 * sweep, and disabling stops it. In manual mode those two hooks do nothing and Shine starts a
 * single sweep.
 */
#include "game/ui/button_shine.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<ButtonShine>("ButtonShine")
                      .Field("pos0", &ButtonShine::pos0)
                      .Field("pos1", &ButtonShine::pos1)
                      .Field("interval", &ButtonShine::interval)
                      .Field("speed", &ButtonShine::speed)
                      .Field("trans", &ButtonShine::trans)
                      .Field("block", &ButtonShine::block)
                      .Field("manualy", &ButtonShine::manualy);
}  // namespace

void ButtonShine::Update() {
  // factor can step past 1 at the end of a sweep; the clamp holds the highlight at pos1.
  if (engine::Transform* t = trans.get())
    t->SetLocalPosition(engine::math::Vector3::Lerp(pos0, pos1, engine::math::Mathf::Clamp01(factor)));
}

void ButtonShine::OnEnable() {
  if (manualy) return;
  factor = 0;
  shineCor_ = StartCoroutine(ShineCor());
}

void ButtonShine::OnDisable() {
  if (manualy) return;
  StopCoroutine(shineCor_);
  factor = 1;
}

void ButtonShine::Shine() {
  // Ends a sweep still running, so that two coroutines don't both advance factor.
  StopAllCoroutines();
  factor = 0;
  shineCor_ = StartCoroutine(ShineCor());
}

engine::Task ButtonShine::ShineCor() {
  co_await engine::WaitForEndOfFrame{};
  while (true) {
    while (block) co_await engine::NextFrame{};
    // block is tested only before this wait; setting it later doesn't stop the sweep that follows.
    if (!manualy) co_await engine::WaitForSeconds{interval};
    factor = 0;
    while (factor < 1) {
      // At speed 1.75 a sweep takes about 0.57 s.
      factor += speed * engine::Time::deltaTime();
      co_await engine::NextFrame{};
    }
    // factor stays at 1 or more here, leaving the highlight at pos1 until the next Shine.
    if (manualy) co_return;
    co_await engine::WaitForEndOfFrame{};
  }
}

}  // namespace game

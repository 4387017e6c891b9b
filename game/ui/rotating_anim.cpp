/*
 * Swings the local z rotation by a sine while time is below duration, then holds identity; outside
 * manual mode, time restarts from zero once it passes interval.
 */
#include "game/ui/rotating_anim.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<RotatingAnim>("RotatingAnim")
                      .Field("f", &RotatingAnim::f)
                      .Field("g", &RotatingAnim::g)
                      .Field("interval", &RotatingAnim::interval)
                      .Field("duration", &RotatingAnim::duration)
                      .Field("manualy", &RotatingAnim::manualy);
}  // namespace

void RotatingAnim::Awake() {
  // 1000 lies beyond the default 0.5 s duration, so a manual wiggle rests until OneShot() zeroes
  // time.
  if (manualy) time = 1000;
}

void RotatingAnim::Update() {
  if (time < duration) {
    const float angle = std::sin(engine::Time::time() * f) * g;
    transform().SetLocalRotation(engine::math::Quaternion::Euler({0, 0, angle}));
  } else {
    transform().SetLocalRotation(engine::math::Quaternion::identity());
  }
  time += engine::Time::deltaTime();
  if (!manualy && time > interval) time = 0;
}

}  // namespace game

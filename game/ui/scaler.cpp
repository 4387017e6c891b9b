/*
 * While animated, drives a uniform scale from a sine and restarts its clock after each interval;
 * otherwise moves the scale back to 1 at a fixed rate.
 */
#include "game/ui/scaler.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<Scaler>("Scaler")
                      .Field("f", &Scaler::f)
                      .Field("g", &Scaler::g)
                      .Field("interval", &Scaler::interval)
                      .Field("duration", &Scaler::duration)
                      .Field("animated", &Scaler::animated);

constexpr float kEaseBackRate = 1.0f / 3;  // scale units per second
}  // namespace

void Scaler::Awake() { time = 1000; }

void Scaler::Update() {
  const float dt = engine::Time::deltaTime();
  if (animated) {
    // With g = 0.1 this is sin * 0.05 + 0.95, so it runs from 0.9 to 1.
    val = time < duration ? std::sin(time * f) * g * 0.5f + 1 - g * 0.5f : 1;
    transform().SetLocalScale({val, val, val});
    time += dt;
    if (time > interval) time = 0;
    return;
  }
  time = 0;
  const auto s = transform().localScale();
  // The pulse is uniform, so x stands for all three axes. MoveTowards stops exactly on 1, which
  // lets this comparison succeed.
  if (s.x == 1) return;
  const float step = dt * kEaseBackRate;
  transform().SetLocalScale({engine::math::Mathf::MoveTowards(s.x, 1, step),
                             engine::math::Mathf::MoveTowards(s.y, 1, step),
                             engine::math::Mathf::MoveTowards(s.z, 1, step)});
}

}  // namespace game

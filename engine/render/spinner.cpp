/*
 * Turns its transform at a steady rate and, given a swing, moves it on a sine around the local
 * position captured in Start.
 */
#include "engine/render/spinner.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace engine {

static const auto kReg = ComponentType<Spinner>("Spinner")
                             .Field("degreesPerSecond", &Spinner::degreesPerSecond)
                             .Field("swing", &Spinner::swing)
                             .Field("swingPeriod", &Spinner::swingPeriod);

void Spinner::Start() { origin_ = transform().localPosition(); }

void Spinner::Update() {
  float dt = Time::deltaTime();
  t_ += dt;
  transform().Rotate(degreesPerSecond * dt);
  if (swing.sqrMagnitude() > 0 && swingPeriod > 0) {
    // With swingPeriod 4, k is 0 at t_ 0, 1 at 1 second and -1 at 3.
    float k = std::sin(t_ * 2 * math::Mathf::PI / swingPeriod);
    transform().SetLocalPosition(origin_ + swing * k);
  }
}

}  // namespace engine

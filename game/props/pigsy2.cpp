/*
 * Throws out a flock of physics-driven objects the first time a vehicle body enters the trigger.
 * OnTriggerEnter latches triggered, then the Burst coroutine spreads the spawning over frames
 * instead of doing it all at once.
 */
#include "game/props/pigsy2.h"

#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/util/vehicle_layer.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<Pigsy2>("Pigsy2")
                      .Field("chickenPref", &Pigsy2::chickenPref)
                      .Field("start", &Pigsy2::start)
                      .Field("dust", &Pigsy2::dust);
}  // namespace

void Pigsy2::OnTriggerEnter(engine::Collider& other) {
  if (triggered || !IsVehicleBody(other)) return;
  triggered = true;
  StartCoroutine(Burst());
}

engine::Task Pigsy2::Burst() {
  if (dust) dust->SetActive(true);
  for (int i = 0; i < kFlock; ++i) {
    if (chickenPref.valid()) {
      // Read afresh for each chicken, so a moving start point is followed; without one, the coop's
      // own position serves.
      const engine::math::Vector3 at = start ? start->transform().position() : transform().position();
      if (engine::GameObject* c = engine::Instantiate(chickenPref, &transform())) {
        c->transform().SetPosition(at);
        if (auto* rb = c->GetComponent<engine::Rigidbody>()) {
          const float s = engine::Random::Range(kMinImpulse, kMaxImpulse);
          const float r1 = engine::Random::value(), r2 = engine::Random::value(),
                      r3 = engine::Random::value();
          // One physics step of this force: a kick of a few metres a second for a chicken of a few kg.
          rb->AddRelativeForce(engine::math::Vector3{(r1 - 0.5f) / 3, 0.5f * r2, r3} * s);
        }
      }
    }
    co_await engine::WaitForEndOfFrame{};
    co_await engine::WaitForEndOfFrame{};
  }
}

}  // namespace game

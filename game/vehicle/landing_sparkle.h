#pragma once
// Sparks, tyre marks and a landing sound when a wheel touches down after a long enough time in the air.
// Air time is counted in 0.2 s ticks and only a landing that sparks resets it, so several short
// hops add up to one shower.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace engine {
class ParticleSystem;
class WheelCollider;
}  // namespace engine

namespace game {

class LandingSparkle : public engine::Component {
 public:
  TORBAKK_COMPONENT(LandingSparkle)

  static constexpr float kTick = 0.2f;        // s of real time between looks at the wheel
  static constexpr float kMinAirTime = 1.2f;  // s
  static constexpr float kSoundChance = 0.8f;
  static constexpr float kMarkSeconds = 0.6f;  // of tyre streak after a hard landing
  static constexpr float kMarkWidthPerRadius = 0.7f;

  engine::Ref<engine::ParticleSystem> sparks;
  engine::Ref<engine::WheelCollider> wheel;
  bool front = false;

  float airTime() const { return timer; }

  void Awake() override;
  void Update() override;

 private:
  float timer = 0;
  float interval = 0.2f;
};

}  // namespace game

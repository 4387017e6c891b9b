/*
 * Samples one wheel at a fixed real-time tick, adding a tick of air time whenever it is off the
 * ground during a started run. The first grounded look with enough air time fires the effects and
 * clears the count. Sparks, sound and tyre marks are independent: a missing particle system or a
 * failed sound roll does not stop the others.
 */
#include "game/vehicle/landing_sparkle.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/tire_marks.h"
#include "engine/math/vector3.h"
#include "engine/physics/wheel_collider.h"
#include "game/audio/audio_manager.h"
#include "game/run/game_manager.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<LandingSparkle>("LandingSparkle")
                      .Field("sparks", &LandingSparkle::sparks)
                      .Field("wheel", &LandingSparkle::wheel)
                      .Field("front", &LandingSparkle::front);
}  // namespace

void LandingSparkle::Awake() {
  interval = engine::Time::realtimeSinceStartup() + kTick;
  engine::TireMarks::Main();  // made with the truck, not by the frame of the first hard landing
}

void LandingSparkle::Update() {
  const float now = engine::Time::realtimeSinceStartup();
  if (now <= interval || !wheel) return;
  // Counted from now, so a long frame adds one tick at most and missed ticks are not made up.
  interval = now + kTick;
  const bool grounded = wheel->isGrounded();
  if (!grounded && GameManager::shared.GameStared) {
    timer += kTick;
    if (sparks) sparks->gameObject().SetActive(false);
  }
  // A hair below the threshold: six ticks of 0.2 s sum to just under 1.2 in floats.
  if (timer >= kMinAirTime - 1e-4f && grounded) {
    if (engine::Random::value() < kSoundChance) {
      if (AudioManager* am = AudioManager::Ins()) am->VehicleLanding(front);
    }
    if (sparks) {
      sparks->gameObject().SetActive(true);
      // Front wheels get smaller showers than rear ones.
      const float s = front ? engine::Random::Range(0.3f, 0.6f) : engine::Random::Range(0.4f, 0.8f);
      sparks->transform().SetLocalScale(engine::math::Vector3::one() * s);
      sparks->Play();
    }
    engine::TireMarks::Main().Follow(wheel.get(), kMarkSeconds, wheel->radius * kMarkWidthPerRadius);
    timer = 0;
  }
}

}  // namespace game

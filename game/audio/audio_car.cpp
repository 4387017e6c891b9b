/*
 * Drives the pitch, volume and mute state of the engine sound from the vehicle and run state each
 * frame, and plays a random hydraulic click when a pointer button changes. Awake mutes the source
 * and starts it after a short delay; Update then works out targets and eases the source toward
 * them. The targets are computed even without a source, so TargetPitch and EngineMuted remain
 * usable.
 */
#include "game/audio/audio_car.h"

#include <cmath>

#include "engine/core/input.h"
#include "engine/core/static_state.h"
#include "engine/math/mathf.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/vehicle/vehicle.h"

namespace game {

using engine::math::Mathf;

// A named friend is needed to register the private ins_, which code in the unnamed namespace
// cannot reach.
struct AudioCarStatics {
  static bool Register() { return engine::StaticState::Register(AudioCar::ins_); }
};

namespace {

const bool kReset = AudioCarStatics::Register();

const auto kReg = engine::ComponentType<AudioCar>("AudioCar")
                      .Field("engine", &AudioCar::engine)
                      .Field("noFuelEngine", &AudioCar::noFuelEngine)
                      .Field("startEngine", &AudioCar::startEngine)
                      .Field("stopEngine", &AudioCar::stopEngine)
                      .Field("hyd1", &AudioCar::hyd1)
                      .Field("hyd2", &AudioCar::hyd2)
                      .Field("hyd3", &AudioCar::hyd3)
                      .Field("hyd4", &AudioCar::hyd4)
                      .Field("basePitch", &AudioCar::basePitch)
                      .Field("pitchInterval", &AudioCar::pitchInterval)
                      .Field("volumeFactor1", &AudioCar::volumeFactor1);

bool Playing(const engine::Ref<engine::AudioSource>& s) { return s && s->isPlaying(); }

bool PointerChanged() {
  using engine::Input;
  return Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1) || Input::GetMouseButtonUp(0) ||
         Input::GetMouseButtonUp(1);
}

}  // namespace

void AudioCar::Awake() {
  ins_ = this;
  eng = engine;
  if (!eng) return;
  // Muted until Update has judged whether the engine may be heard.
  eng->mute = true;
  Invoke(
      [this] {
        if (eng) eng->Play();
      },
      kEngineStartDelay);
}

void AudioCar::Hyd() {
  const float v = engine::Random::value();
  // Four equal quarters of the random value; exactly 0.25 already picks hyd2.
  engine::AudioSource* s = v < 0.25f   ? hyd1.get()
                           : v < 0.5f  ? hyd2.get()
                           : v < 0.75f ? hyd3.get()
                                       : hyd4.get();
  if (s) s->Play();
}

void AudioCar::Update() {
  const float dt = engine::Time::deltaTime();
  engineVolTarget = 0.5f * volumeFactor1;
  if (Upgrades::IsFuel() && GameManager::shared.GameStared) {
    if (PointerChanged()) Hyd();
    if (engine::Input::anyKey() && Vehicle::shared.ApplyForce) engineVolTarget = 0.7f * volumeFactor1;
  }

  const bool audible = GameManager::shared.GameStared && !Playing(startEngine) && !Playing(stopEngine) &&
                       !GameManager::shared.GameWin && !GameManager::shared.GameLose &&
                       !GameManager::shared.GameRefill;
  engineMute = !audible;

  const float b = basePitch;
  const float i = pitchInterval;
  float t = b + Mathf::Lerp(0, 0.65f * i, Vehicle::shared.speedNormalized150);
  t += i * 0.12f * std::fabs(Mathf::Clamp(Vehicle::shared.angleYNormalized, -1.0f, 0.0f));
  throttlePitch = Mathf::Lerp(throttlePitch, Vehicle::shared.ApplyForce ? 0.24f : 0.0f, 5 * dt) * i;
  // With base 0.7 and interval 0.85 the cap is 0.7 + 0.748 = 1.448. Full speed alone gives 0.7 +
  // 0.5525 = 1.2525.
  t = Mathf::Clamp(t + throttlePitch, b, b + 0.88f * i);
  // Added after the clamp, so throttle in the air can pass the cap: 1.448 + 0.153 = 1.601.
  if (Vehicle::shared.groundedNormalized < 0.1f && Vehicle::shared.ApplyForce) t += 0.18f * i;
  targetPitch = t;

  if (!eng) return;
  eng->mute = engineMute;
  // At 60 frames per second this closes about a tenth of the pitch gap per frame, while the volume
  // closes only a sixtieth.
  eng->pitch = Mathf::Lerp(eng->pitch, targetPitch, 6 * dt);
  eng->volume = Mathf::Lerp(eng->volume, engineVolTarget, dt);
}

}  // namespace game

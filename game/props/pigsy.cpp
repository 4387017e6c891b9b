/*
 * Plays a timed series of sounds and vibrations the first time a vehicle body enters the trigger.
 * OnTriggerEnter latches triggered and hands over to the Squawk coroutine.
 */
#include "game/props/pigsy.h"

#include "engine/core/world.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/util/vehicle_layer.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<Pigsy>("Pigsy");

void Play(AudioManager::Sounds a, AudioManager::Sounds b) {
  if (AudioManager* am = AudioManager::Ins()) {
    am->Sound(a, 1);
    am->Sound(b, 1);
  }
}
}  // namespace

void Pigsy::OnTriggerEnter(engine::Collider& other) {
  if (triggered || !IsVehicleBody(other)) return;
  // Set before the coroutine starts, so another vehicle collider entering during its 1.2 s cannot
  // start a second series.
  triggered = true;
  StartCoroutine(Squawk());
}

engine::Task Pigsy::Squawk() {
  using S = AudioManager::Sounds;
  Play(S::chicken, S::boxCollision);
  Vibration::PlaySlightVibe();
  co_await engine::WaitForSeconds{kStep};
  Play(S::chicken, S::cementCollision);
  Vibration::PlaySlightVibe();
  co_await engine::WaitForSeconds{kStep};
  Play(S::chicken, S::boxCollision);
  co_await engine::WaitForSeconds{kStep};
  Vibration::PlaySlightVibe();
  Play(S::chicken, S::boxCollision);
}

}  // namespace game

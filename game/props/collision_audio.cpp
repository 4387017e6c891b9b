/*
 * Turns a hard enough hit by a vehicle body into a sound, a payment, an occasional vibration and
 * sparks. OnCollisionEnter does it all in one pass, with type choosing the sound and the spark
 * size. Only the vibration pause is shared between props; the other effects come with each
 * accepted hit.
 */
#include "game/props/collision_audio.h"

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/physics/collision.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/props/prop_reward.h"
#include "game/util/vehicle_layer.h"

namespace game {

CollisionAudio::Shared CollisionAudio::shared;

namespace {
const bool kReset = engine::StaticState::Register(CollisionAudio::shared);
const auto kReg =
    engine::ComponentType<CollisionAudio>("CollisionAudio").Field("collisionType", &CollisionAudio::type);

AudioManager::Sounds SoundOf(CollisionType t) {
  switch (t) {
    case CollisionType::Car:
      return AudioManager::Sounds::carCollision;
    case CollisionType::Hay:
      return AudioManager::Sounds::hayCollision;
    case CollisionType::Barrier:
    case CollisionType::Box:
      break;
  }
  // Barrier and Box share this sound, and so would a value outside the enum.
  return AudioManager::Sounds::barrierCollision;
}
}  // namespace

void CollisionAudio::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.collider || !IsVehicleBody(*collision.collider)) return;
  sparkle = false;
  // A speed of exactly 2 still counts as a graze. The contacts test must pass before front() is
  // called below.
  if (collision.relativeVelocity.magnitude() <= kMinRelativeSpeed || collision.contacts.empty()) return;
  if (AudioManager* am = AudioManager::Ins()) am->Sound(SoundOf(type), 1);
  sparkle = type != CollisionType::Hay;
  const engine::ContactPoint& first = collision.contacts.front();
  PropReward::Pay(first.point);
  const float now = engine::Time::realtimeSinceStartup();
  // Chance is drawn only once the pause is over. A draw of 0.03 vibrates, and a second draw of 0.5
  // then blocks vibrations for 3 s.
  if (now > shared.vibInterval && engine::Random::value() < kVibrationChance) {
    shared.vibInterval = now + kVibrationPause * engine::Random::value();
    Vibration::PlaySlightVibe();
  }
  if (!sparkle) return;
  const float scale =
      type == CollisionType::Box ? engine::Random::Range(0.4f, 0.6f) : engine::Random::Range(0.5f, 0.8f);
  engine::Collider* truckSide = first.otherCollider;
  PropReward::Sparks(first.point, first.normal, truckSide ? &truckSide->transform() : nullptr, scale);
}

}  // namespace game

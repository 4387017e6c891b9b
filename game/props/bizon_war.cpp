/*
 * Reacts to a vehicle body touching this object. The first contact latches block and starts
 * StopCharge, which shuts down the object's own driving in two timed steps. Continued contact is
 * handled apart from that: OnCollisionStay pays, sounds and vibrates on two timers and does not
 * look at block.
 */
#include "game/props/bizon_war.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/props/prop_reward.h"
#include "game/traffic/controlled_vehicle.h"
#include "game/util/vehicle_layer.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<BizonWar>("BizonWar");
}  // namespace

void BizonWar::OnCollisionEnter(const engine::Collision& collision) {
  if (block || !collision.collider || !IsVehicleBody(*collision.collider)) return;
  block = true;
  StartCoroutine(StopCharge());
}

// Torque goes at 1.5 s after the hit, steering and mass change at 2 s. Components are looked up
// again after each wait, so one removed meanwhile is skipped.
engine::Task BizonWar::StopCharge() {
  co_await engine::WaitForSeconds{kStopAfter};
  if (auto* cv = gameObject().GetComponent<ControlledVehicle>()) cv->torque = 0;
  co_await engine::WaitForSeconds{kBlockAfter};
  if (auto* cv = gameObject().GetComponent<ControlledVehicle>()) cv->blockSteerAngle = true;
  if (auto* rb = gameObject().GetComponent<engine::Rigidbody>()) rb->mass = kStoppedMass;
}

void BizonWar::OnCollisionStay(const engine::Collision& collision) {
  if (!collision.collider || !IsVehicleBody(*collision.collider)) return;
  const float t = engine::Time::timeSinceLevelLoad();
  // A contact without points has nowhere to show the label: it pays nothing.
  const bool hasPoint = !collision.contacts.empty();
  // The timer starts at 0, so the first touch counts at once: one at 3.2 s pays, and the next can
  // pay only after 3.7 s. The timer advances even when there is no contact point.
  if (interval < t) {
    interval = t + kPayEvery;
    if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::carCollision, 1);
    if (hasPoint) PropReward::Pay(collision.contacts.front().point);
  }
  if (interval2 < t) {
    interval2 = t + kVibrateEvery;
    Vibration::PlaySlightVibe();
    if (hasPoint) {
      const engine::ContactPoint& first = collision.contacts.front();
      engine::Collider* truckSide = first.otherCollider;
      PropReward::Sparks(first.point, first.normal, truckSide ? &truckSide->transform() : nullptr,
                         engine::Random::Range(1.0f, 1.3f));
    }
  }
}

}  // namespace game

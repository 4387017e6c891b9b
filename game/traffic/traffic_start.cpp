/*
 * Hands the entry of the vehicle's body to StartSpawningEnter, so a repeated entry allows timed
 * spawning again but does not refill the path.
 */
#include "game/traffic/traffic_start.h"

#include "engine/core/game_object.h"
#include "game/traffic/traffic.h"
#include "game/util/vehicle_layer.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<TrafficStart>("TrafficStart");
}  // namespace

void TrafficStart::OnTriggerEnter(engine::Collider& other) {
  if (!IsVehicleBody(other)) return;
  if (Traffic* t = gameObject().GetComponentInParent<Traffic>()) t->StartSpawningEnter();
}

}  // namespace game

/*
 * Stops the spawner found among its parents and marks that spawner's cars for removal when the
 * vehicle's body enters; with no such spawner nothing happens.
 */
#include "game/traffic/traffic_end.h"

#include "engine/core/game_object.h"
#include "game/traffic/traffic.h"
#include "game/util/vehicle_layer.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<TrafficEnd>("TrafficEnd");
}  // namespace

void TrafficEnd::OnTriggerEnter(engine::Collider& other) {
  if (!IsVehicleBody(other)) return;
  if (Traffic* t = gameObject().GetComponentInParent<Traffic>()) t->StopSpawningExit();
}

}  // namespace game

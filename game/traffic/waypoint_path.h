#pragma once
// A computer-driven vehicle's own path: the active waypoints under a parent, each lifted to 2 m
// above the road found under it, joined into a spline.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/road/hermit_spline.h"

namespace game {

struct WaypointPath {
  static constexpr float kAboveRoad = 2;     // m
  static constexpr float kRayStart = 500;    // m above the waypoint
  static constexpr float kRayLength = 1000;  // m
  static constexpr float kPrecision = 1000;

  // Waypoints without road under them keep their height. `wayPoints` receives them in order.
  static HermitSpline Build(engine::GameObject* parent,
                            std::vector<engine::Ref<engine::GameObject>>& wayPoints);
};

}  // namespace game

#pragma once
// A flat road along +z with one traffic spawner whose path runs down its middle, for driving the
// traffic cars frame by frame.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "game/run/game_manager.h"
#include "game/traffic/traffic.h"
#include "game/traffic/traffic_vehicle.h"

namespace traffictest {

using nlohmann::json;

// Spawner fields over the defaults; `road` false leaves the path over nothing.
inline json TrafficScene(const json& fields, float pathLength = 400, bool road = true) {
  json waypoints = json::array();
  for (float z = 0; z <= pathLength; z += 20)
    waypoints.push_back(
        {{"name", std::to_string(static_cast<int>(z))}, {"transform", {{"position", {0, 0, z}}}}});
  json traffic = {{"type", "Traffic"}, {"wayPointsParent", "Traffic/waypoints"}};
  for (auto it = fields.begin(); it != fields.end(); ++it) traffic[it.key()] = it.value();
  json objects = json::array();
  if (road)
    objects.push_back({{"name", "Road"},
                       {"layer", "Road"},
                       {"components",
                        {{{"type", "RoadPiece"},
                          {"points", {{0, 0, -100}, {0, 0, pathLength / 2}, {0, 0, pathLength + 100}}},
                          {"width", 30}}}}});
  objects.push_back({{"name", "Traffic"},
                     {"components", json::array({traffic})},
                     {"children", {{{"name", "waypoints"}, {"children", waypoints}}}}});
  return {{"objects", objects}};
}

inline game::Traffic* LoadTraffic(engine::World& w, const json& fields, float pathLength = 400,
                                  bool road = true) {
  engine::SceneManager::RegisterScene("T", TrafficScene(fields, pathLength, road));
  engine::SceneManager::LoadScene("T");
  w.Step(1.0 / 60);
  return engine::FindObjectOfType<game::Traffic>();
}

inline void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Step(1.0 / 60);
}

}  // namespace traffictest

#pragma once
// A main scene with the run managers, a level scene beside it and a truck template placed on it,
// for driving the player's truck frame by frame.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/resources.h"
#include "engine/content/scene_builder.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/level.h"
#include "game/vehicle/rear_wheel_drive.h"
#include "game/vehicle/vehicle.h"

namespace vehicletest {

using engine::math::Vector3;
using nlohmann::json;

constexpr int kFinger = 7;

// "Game": Upgrades with the shipped curves, a LevelsManager whose catalogue holds `records`
// copies of `level` (so a stored level index of `records` or more is the next game stage) and a
// GameManager.
inline void RegisterGame(const std::string& level, int records = 1) {
  json upgrades =
      engine::SceneBuilder::ReadFile(std::string(TORBAKK_SOURCE_DIR) + "/content/curves/upgrades.json");
  json levels = json::array();
  for (int i = 0; i < records; ++i) levels.push_back({{"name", level}, {"order", 10 * (i + 1)}});
  json managers = {{"name", "Managers"},
                   {"components", json::array({upgrades,
                                               {{"type", "LevelsManager"},
                                                {"testLevel", false},
                                                {"levels", levels},
                                                {"tutorialScene1", level},
                                                {"tutorialScene2", level}},
                                               {{"type", "GameManager"}}})}};
  engine::SceneManager::RegisterScene("Game", {{"objects", json::array({managers})}});
}

// A straight or sloped test road along +z: a flat run-up of `flat` metres, then `slopeLength`
// metres at `slopeDeg`, then flat again; the Level uses its own waypoints.
json RoadLevel(float flat, float slopeDeg, float slopeLength, float tail, json extra = json::array(),
               const std::string& roadLayer = "Road");

struct Drive {
  engine::GameObject* truck = nullptr;
  game::Vehicle* vehicle = nullptr;
  game::RearWheelDrive* drive = nullptr;
  engine::Rigidbody* body = nullptr;
};

// Loads "Game" (and with it the level), then places the truck template; two frames pass.
Drive Load(engine::World& w, const std::string& truck);
// Starts the run as the game panel's start control does.
void Begin();
void Hold(engine::World& w, bool held);
// Frames of 1/60 s for `seconds`; stops early once `until` holds.
template <typename F>
float RunFor(engine::World& w, float seconds, F until) {
  const int n = static_cast<int>(seconds * 60 + 0.5f);
  for (int i = 0; i < n; ++i) {
    w.Step(1.0 / 60);
    if (until()) return static_cast<float>(i + 1) / 60;
  }
  return seconds;
}
inline float RunFor(engine::World& w, float seconds) {
  return RunFor(w, seconds, [] { return false; });
}
inline bool Lost() { return game::GameManager::shared.GameLose; }
// Moves the truck (a teleport for its body).
void Teleport(const Drive& d, const Vector3& delta);
// Moves the truck along +z to `z` in hops of 10 m, a frame each, so the road search follows.
void HopTo(engine::World& w, const Drive& d, float z);

}  // namespace vehicletest

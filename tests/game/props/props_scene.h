#pragma once
// A main scene for the roadside props: the sound manager, a pool of floating coin labels, the
// garage with the spark template, and a parked stand-in for the player's truck.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/platform/platform.h"
#include "tests/game/audio/audio_scenes.h"

namespace propstest {

using nlohmann::json;

inline void LoadProps(engine::World& w, json extra = json::array()) {
  engine::Platform::UseFakes();
  json labels = json::array();
  json pool = json::array();
  for (int i = 0; i < 10; ++i) {
    const std::string n = "L" + std::to_string(i);
    labels.push_back({{"name", n},
                      {"active", false},
                      {"components", json::array({{{"type", "AddCoinAnim"}, {"text", "Labels/" + n}},
                                                  {{"type", "TextMesh"}}})}});
    pool.push_back("Labels/" + n);
  }
  json objects = json::array(
      {audiotest::AudioManagerObject(),
       {{"name", "Labels"}, {"children", labels}},
       {{"name", "UI"}, {"rect", json::object()}, {"components", json::array({{{"type", "UI"}, {"coinsAnimList", pool}}})}},
       {{"name", "Garage"},
        {"components", json::array({{{"type", "TrucksManager"}, {"sparklePrefab", "Props/Sparkle"}}})}},
       {{"name", "truck"},
        {"layer", "Vehicle"},
        {"transform", {{"position", {0, 1, 5}}}},
        {"components", json::array({{{"type", "BoxCollider"}, {"size", {3, 2, 1}}}})}}});
  for (auto& o : extra) objects.push_back(o);
  engine::SceneManager::RegisterScene("P", {{"objects", objects}});
  engine::SceneManager::LoadScene("P");
  w.Step(1.0 / 60);
}

inline engine::Collider* TruckCollider() {
  return engine::FindObjectOfType<engine::BoxCollider>();
}

// What the prop's side of a hit by the truck reports.
inline engine::Collision Hit(float speed, bool withPoint = true, engine::Collider* by = TruckCollider()) {
  engine::Collision c;
  c.relativeVelocity = {0, 0, speed};
  c.collider = by;
  c.gameObject = by ? &by->gameObject() : nullptr;
  if (withPoint) c.contacts.push_back({{0, 1, 4.5f}, {0, 0, 1}, 0, nullptr, by});
  return c;
}

}  // namespace propstest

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
#include "tests/support/coin_labels.h"

namespace propstest {

using nlohmann::json;

inline void LoadProps(engine::World& w, json extra = json::array()) {
  engine::Platform::UseFakes();
  const testsupport::CoinLabels labels = testsupport::MakeCoinLabels(10);
  json objects = json::array(
      {audiotest::AudioManagerObject(),
       labels.object,
       {{"name", "UI"},
        {"rect", json::object()},
        {"components", json::array({{{"type", "UI"}, {"coinsAnimList", labels.pool}}})}},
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

inline engine::Collider* TruckCollider() { return engine::FindObjectOfType<engine::BoxCollider>(); }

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

// Traffic and props placed by the level generator, and the shipped levels that use them.
#include "app/tools/level_gen_traffic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "app/tools/level_generator.h"
#include "app/tools/road_sampler.h"
#include "engine/content/scene_builder.h"
#include "engine/content/scene_manager.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/traffic/traffic.h"
#include "game/traffic/traffic_vehicle.h"

namespace {
using nlohmann::json;

// The base road has no curve and is 340 m long: flat to 60, hill to 260, bridge to 300, then the
// run-out. The distances used in the tests refer to these stretches. Keys from extra are written
// last, so one that matches a base key replaces it, and an empty extra leaves the base as it is.
json Desc(json extra) {
  json d = {{"name", "T"},
            {"world", "city"},
            {"features",
             {{{"type", "flat"}, {"length", 60}},
              {{"type", "hill"}, {"length", 200}, {"height", 20}},
              {{"type", "bridge"}, {"length", 40}}}},
            {"runout", 40}};
  for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
  return d;
}

// The result points into the list, so the JSON that owns it must stay alive and unchanged while
// the pointer is used. The first object with the name wins, and null means no match.
const json* Named(const json& list, const std::string& name) {
  for (auto& o : list)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

// Points into obj under the same lifetime rule as Named. The contains check has to come first,
// because indexing a const JSON object with a missing key is not allowed.
const json* Component(const json& obj, const std::string& type) {
  if (!obj.contains("components")) return nullptr;
  for (auto& c : obj["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

TEST(LevelGenTraffic, ASpawnerGetsItsPathTuningAndGates) {
  json scene = app::GenerateLevelScene(Desc({{"traffic",
                                              {{{"from", 20},
                                                {"to", 230},
                                                {"lane", -2},
                                                {"oncoming", true},
                                                {"start", 10},
                                                {"end", 240},
                                                {"initCars", 4},
                                                {"maxVehicles", 6},
                                                {"maxSpeed", 9},
                                                {"randInitCars", true}}}}}));
  const json* t = Named(scene["objects"], "traffic 0");
  ASSERT_NE(t, nullptr);
  const json* c = Component(*t, "Traffic");
  ASSERT_NE(c, nullptr);
  // The parent is stored as a path from the root object, so renaming the spawner or its child in
  // the generator must change this string too.
  EXPECT_EQ((*c)["wayPointsParent"], "traffic 0/waypoints");
  EXPECT_EQ((*c)["initAmoutOfVehicles"], 4);
  EXPECT_EQ((*c)["maxVehicles"], 6);
  EXPECT_EQ((*c)["maxSpeed"], 9);
  EXPECT_EQ((*c)["randInitCars"], true);
  // The entry leaves out "auto", which the next test sets, so this spawner must not start by
  // itself.
  EXPECT_EQ((*c)["automaticllyStart"], false);
  const json* wps = Named((*t)["children"], "waypoints");
  ASSERT_NE(wps, nullptr);
  // Both ends count: 210 / 15 gives 14 gaps and therefore 15 points.
  EXPECT_EQ((*wps)["children"].size(), 15u) << "one every 15 m over 210 m";
  // Oncoming: the path starts at the far end, on the left of the truck's way.
  const json& p0 = (*wps)["children"].front()["transform"]["position"];
  const json& pN = (*wps)["children"].back()["transform"]["position"];
  // Both points are local to the same parent, so their z values compare without adding the
  // spawner's position.
  EXPECT_GT(p0[2].get<float>(), pN[2].get<float>());
  // The waypoint's x is local, so the spawner's own x is added first. Without curves in the road,
  // x is the sideways distance from its centre, and lane -2 has to land beyond -1.5.
  EXPECT_LT(pN[0].get<float>() + (*t)["transform"]["position"][0].get<float>(), -1.5f);
  for (const char* gate : {"start", "end"}) {
    const json* g = Named((*t)["children"], gate);
    ASSERT_NE(g, nullptr) << gate;
    EXPECT_NE(Component(*g, std::string(gate) == "start" ? "TrafficStart" : "TrafficEnd"), nullptr);
    // As triggers the gates notice what enters them without blocking the road.
    EXPECT_EQ((*Component(*g, "BoxCollider"))["isTrigger"], true);
  }
}

// Takes the JSON through registration, loading and one frame, then measures the live vehicles
// against the road's colliders instead of trusting the numbers in the scene.
TEST(LevelGenTraffic, TheGeneratedSpawnerDrivesOnTheGeneratedRoad) {
  engine::World w;
  json scene = app::GenerateLevelScene(Desc({{"traffic",
                                              {{{"from", 20}, {"to", 230}, {"auto", true}, {"initCars", 3}},
                                               {{"bridge", 0}, {"auto", true}, {"initCars", 2}}}}}));
  engine::SceneManager::RegisterScene("T", scene);
  engine::SceneManager::LoadScene("T");
  w.Step(1.0 / 60);
  auto spawners = engine::FindObjectsOfType<game::Traffic>();
  ASSERT_EQ(spawners.size(), 2u);
  for (game::Traffic* t : spawners) {
    ASSERT_GE(t->spline.ControlPointCount(), 2);
    // The order in which the spawners are found is not relied on. The path from 20 to 230 has 15
    // points, so a count above 17 marks the bridge spawner, which asked for 2 cars instead of 3.
    EXPECT_EQ(t->vehiclesAmount, static_cast<int>(t->wayPoints.size()) > 17 ? 2 : 3);
    for (game::TrafficVehicle* v : t->Vehicles()) {
      // Placed 0.7 above a path 2 m above the road: a ray finds the road below.
      engine::RaycastHit hit;
      // The mask holds only the Road bit, so vehicles and props cannot be hit in its place. The
      // assert keeps the distance from being read when the ray found nothing.
      ASSERT_TRUE(engine::Physics::Raycast(v->transform().position(), {0, -1, 0}, 10,
                                           1u << engine::layers::Road, hit));
      EXPECT_NEAR(hit.distance, 2.7f, 0.2f);
    }
  }
}

TEST(LevelGenTraffic, PropGroupsUseTheirTemplatesAndWakeUpAheadOfTheTruck) {
  json scene = app::GenerateLevelScene(Desc({{"props",
                                              {{{"type", "barriers"}, {"at", 150}, {"count", 2}},
                                               {{"type", "boxes"}, {"at", 160}, {"count", 3}},
                                               {{"type", "hay"}, {"at", 40}, {"count", 2}},
                                               {{"type", "coop"}, {"at", 50}, {"side", -7}},
                                               {{"type", "coopBurst"}, {"at", 55}},
                                               {{"type", "bison"}, {"at", 200}}}}}));
  // Group names carry the entry's index and type. A multiset ignores the order of the children but
  // still counts repeats, so two barriers cannot pass for one.
  const std::map<std::string, std::multiset<std::string>> expected{
      {"props 0 barriers", {"Props/Barrier", "Props/Barrier"}},
      {"props 1 boxes", {"Props/Box", "Props/Box", "Props/Box"}},
      {"props 2 hay", {"Props/HayBale", "Props/HayBale"}},
      {"props 3 coop", {"Props/CoopSquawk"}},
      {"props 4 coopBurst", {"Props/CoopBurst"}},
      {"props 5 bison", {"Props/BisonCrossing"}}};
  for (const auto& [name, templates] : expected) {
    const json* g = Named(scene["objects"], name);
    ASSERT_NE(g, nullptr) << name;
    std::multiset<std::string> got;
    // Children without a template, such as the release gate, are left out of the comparison.
    for (auto& k : (*g)["children"])
      if (k.contains("template")) got.insert(k["template"].get<std::string>());
    EXPECT_EQ(got, templates) << name;
  }
  // Frozen groups wake up at a gate on the road 30 m before them, also on a hill.
  const json* boxes = Named(scene["objects"], "props 1 boxes");
  const json* gate = Named((*boxes)["children"], "release");
  ASSERT_NE(gate, nullptr);
  // Props do not shape the road, so the bare description gives the same centre line as the scene
  // above.
  const auto road = app::BuildRoad(Desc({}));
  // The boxes stand at 160, so their gate belongs at 130, which is on the slope between 60 and
  // 260. It is expected 2 m above the road there.
  const float want = app::SampleRoad(road, 130).point.y + 2;
  engine::World w;
  engine::SceneManager::RegisterScene("T", scene);
  engine::SceneManager::LoadScene("T");
  w.Step(1.0 / 60);
  // The height is read from the loaded world because positions in the JSON are relative to the
  // group.
  engine::Transform* release =
      w.FindByPath("props 1 boxes/release") ? &w.FindByPath("props 1 boxes/release")->transform() : nullptr;
  ASSERT_NE(release, nullptr);
  EXPECT_NEAR(release->position().y, want, 0.05f);
  // The confetti waits under the finish.
  const json* finish = Named(scene["objects"], "Finish");
  EXPECT_NE(Named((*finish)["children"], "confetti"), nullptr);
}

TEST(LevelGenTraffic, BadEntriesNameTheirPlace) {
  // Each case breaks one rule against the base road: 9000 lies far past its 340 m, and its single
  // bridge has index 0, so bridge 3 does not exist.
  const std::pair<json, std::string> cases[] = {
      {{{"props", {{{"type", "piano"}, {"at", 10}}}}}, "props 0: unknown type"},
      {{{"props", {{{"type", "hay"}}}}}, "props 0: \"at\""},
      {{{"props", {{{"type", "coop"}, {"at", 20}, {"side", 1}}}}}, "props 0: a coop stands beside the road"},
      {{{"traffic", {{{"from", 20}, {"to", 9000}}}}}, "traffic 0: \"from\" and \"to\""},
      {{{"traffic", {{{"bridge", 3}}}}}, "traffic 0: no bridge 3"},
      {{{"traffic", {{{"lane", "left"}}}}}, "traffic 0: \"lane\" must be a number"},
      {{{"traffic", json::object()}}, "\"traffic\" must be an array"},
  };
  for (const auto& [extra, message] : cases) {
    try {
      app::GenerateLevelScene(Desc(extra));
      ADD_FAILURE() << "accepted " << extra.dump();
    } catch (const std::invalid_argument& e) {
      // Only the part that names the entry and the problem is matched, so the rest of the message
      // may change. An exception of another type is not caught here and fails the test.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(ShippedLevels, CityHighwayAndJamLevelsHaveTrafficAndEveryWorldHasProps) {
  const std::string root = TORBAKK_SOURCE_DIR;
  json catalogue = engine::SceneBuilder::ReadFile(root + "/content/levels/catalogue.json");
  std::set<std::string> worldsWithProps, worlds;
  for (auto& l : catalogue["levels"]) {
    const std::string name = l["name"], type = l["type"], attention = l["attention"];
    json scene = engine::SceneBuilder::ReadFile(root + "/content/scenes/" + name + ".json");
    bool traffic = false, props = false;
    for (auto& o : scene["objects"]) {
      traffic = traffic || Component(o, "Traffic") != nullptr;
      // Matches the prefix of the generator's group names, such as "props 0 hay".
      props = props || o.value("name", "").rfind("props ", 0) == 0;
    }
    worlds.insert(type);
    if (props) worldsWithProps.insert(type);
    if (type == "city" || type == "highway" || attention == "jam") {
      EXPECT_TRUE(traffic) << name;
    }
  }
  // Props are required once per world, not in each level: a world passes as soon as one of its
  // levels has a group. Traffic is stricter and is checked level by level above.
  EXPECT_EQ(worldsWithProps, worlds);
}

}  // namespace

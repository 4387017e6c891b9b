// The shipped traffic cars and props: every template builds, and every car can be driven.
#include <gtest/gtest.h>

#include <set>

#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/props/collision_audio.h"
#include "game/traffic/traffic_vehicle.h"

namespace {

// Loads whatever lies under TrafficCars/, so a newly added template is tested without a change
// here. It must bring the full set of parts and differ from the others in mass, length and colour.
TEST(TrafficCarTemplates, FourOrMoreDrivableCarsThatDifferInShapeColourAndMass) {
  engine::World w;
  auto cars = engine::Resources::LoadAll("TrafficCars/");
  ASSERT_GE(cars.size(), 4u);
  // Sets drop duplicates: if two of five cars had the same mass, masses would hold 4 entries and
  // the size check at the end would fail.
  std::set<float> masses, lengths;
  std::set<std::vector<float>> colours;
  for (const auto& t : cars) {
    engine::GameObject* car = engine::Instantiate(t);
    ASSERT_NE(car, nullptr) << t.path;
    EXPECT_EQ(car->layer(), engine::layers::Traffic) << t.path;
    auto* tv = car->GetComponent<game::TrafficVehicle>();
    ASSERT_NE(tv, nullptr) << t.path;
    EXPECT_EQ(tv->front.size(), 2u) << t.path;
    EXPECT_EQ(tv->powerWheel.size(), 4u) << t.path;
    // The count alone is not enough, as an entry can be there and still refer to no wheel.
    for (auto& wheel : tv->powerWheel) EXPECT_TRUE(wheel) << t.path;
    EXPECT_TRUE(tv->wheel) << t.path;
    auto* body = car->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr) << t.path;
    masses.insert(body->mass);
    auto* box = car->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr) << t.path;
    lengths.insert(box->size.z);
    auto* mr = car->GetComponentInChildren<engine::MeshRenderer>();
    ASSERT_NE(mr, nullptr) << t.path;
    // Only the first material of the first renderer found counts as the car's colour, so a
    // template that differs only in other parts is taken for a repeat.
    const auto c = mr->materials.front();
    colours.insert({c.r, c.g, c.b});
    ASSERT_NE(car->GetComponent<game::CollisionAudio>(), nullptr) << "hitting a car pays";
    EXPECT_EQ(car->GetComponent<game::CollisionAudio>()->type, game::CollisionType::Car);
  }
  EXPECT_EQ(masses.size(), cars.size());
  EXPECT_EQ(lengths.size(), cars.size());
  EXPECT_EQ(colours.size(), cars.size());
}

// The number beside each path is the CollisionType expected on the prop's CollisionAudio. With -1
// the prop only has to build, and nothing is said about its audio.
TEST(PropTemplates, EveryPropBuilds) {
  engine::World w;
  const std::pair<const char*, int> props[] = {{"Props/HayBale", 3},        {"Props/Box", 2},
                                               {"Props/Barrier", 1},        {"Props/CoopSquawk", -1},
                                               {"Props/CoopBurst", -1},     {"Props/Chicken", -1},
                                               {"Props/BisonCrossing", -1}, {"Props/Sparkle", -1},
                                               {"Props/Confetti", -1},      {"Props/BestResultMarker", -1}};
  for (auto [path, type] : props) {
    engine::GameObject* g = engine::Instantiate(engine::TemplateRef{path});
    ASSERT_NE(g, nullptr) << path;
    if (type >= 0) {
      auto* ca = g->GetComponent<game::CollisionAudio>();
      ASSERT_NE(ca, nullptr) << path;
      EXPECT_EQ(static_cast<int>(ca->type), type) << path;
    }
  }
}

}  // namespace

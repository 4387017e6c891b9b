// Skipping the contact searches of bodies that are provably clear of a static mesh: the runs are
// the same to the bit as with every search made, and bodies still meet the mesh when they land.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/detail/bullet_world.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;

struct Pose {
  Vector3 position;
  Quaternion rotation;
};

struct Trajectory {
  std::vector<Pose> poses;  // every body, every step
  std::uint64_t skipped = 0, searched = 0;
  float flippedRestY = 0;  // the upside-down truck's height at the end
  bool boxTouched = false;
};

// A hilly road with a gap: a truck drives over crests and dips and off the edge onto the next
// piece, a second truck is dropped on its roof, a loose box tumbles down onto the road.
Trajectory Drive(bool skip) {
  engine::World w;
  w.Get<engine::Physics>().skipClearContacts = skip;
  auto hills = [](float t) { return Vector3(0, 1.5f * std::sin(t * 12.0f), t * 120.0f); };
  MakeRoad(engine::RoadMesh::Along(hills, 60, 10), {0, 0, -10});
  MakeRoad(engine::RoadMesh::Straight(80, 10, 0, 8), {0, -3, 116});
  Truck driver = MakeTruck({0, 1.2f, 0});
  Truck flipped = MakeTruck({4, 3, 30}, Quaternion::Euler(0, 0, 180), 700, "Flipped");
  engine::Rigidbody* box = MakeBox("Box", {-3, 4, 20}, 50, {1, 1, 1});
  box->transform().SetRotation(Quaternion::Euler(30, 20, 10));
  driver.Drive(900);
  Trajectory run;
  for (int i = 0; i < 600; ++i) {
    w.Step(0.02);
    for (engine::Rigidbody* rb : {driver.body, flipped.body, box})
      run.poses.push_back({rb->transform().position(), rb->transform().rotation()});
    if (box->transform().position().y < 1.6f) run.boxTouched = true;
  }
  const engine::ContactClearance& c = w.Get<engine::Physics>().bullet().clearance();
  run.skipped = c.skipped();
  run.searched = c.searched();
  run.flippedRestY = flipped.root->transform().position().y;
  return run;
}

bool SameBits(const Pose& a, const Pose& b) {
  return std::memcmp(&a.position, &b.position, sizeof(Vector3)) == 0 &&
         std::memcmp(&a.rotation, &b.rotation, sizeof(Quaternion)) == 0;
}

TEST(ContactClearance, SkippedSearchesLeaveEveryPoseTheSame) {
  const Trajectory with = Drive(true);
  const Trajectory without = Drive(false);
  ASSERT_EQ(with.poses.size(), without.poses.size());
  for (std::size_t i = 0; i < with.poses.size(); ++i)
    ASSERT_TRUE(SameBits(with.poses[i], without.poses[i])) << "body " << i % 3 << " step " << i / 3;
  EXPECT_GT(with.skipped, 300u);  // the truck in the air and on its wheels
  EXPECT_EQ(without.skipped, 0u);
  EXPECT_TRUE(with.boxTouched);
}

TEST(ContactClearance, ATruckDroppedOnItsRoofComesToRestOnTheRoad) {
  const Trajectory run = Drive(true);
  // The road under it is at most 1.5 m high; the cab is 1.6 m tall, so resting on its roof puts
  // the root above the road and well below where it was dropped.
  EXPECT_GT(run.flippedRestY, -1.6f);
  EXPECT_LT(run.flippedRestY, 2.5f);
}

}  // namespace

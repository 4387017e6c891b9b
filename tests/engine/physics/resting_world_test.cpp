// Bodies asleep are not predicted again: the runs are the same to the bit as when every body is,
// through falling asleep, being hit awake and being moved while asleep.
#include "engine/physics/detail/resting_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/detail/bullet_world.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;

struct Trace {
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  std::uint64_t kept = 0;
};

Trace Settle(bool keep) {
  engine::World w;
  w.Get<engine::Physics>().bullet().restingWorld().keepResting = keep;
  auto* floor = engine::GameObject::Create("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
  std::vector<engine::Rigidbody*> boxes;
  for (int i = 0; i < 3; ++i) boxes.push_back(MakeBox("Box", {i * 3.0f, 1.0f + i * 0.3f, 0}, 10));
  engine::Rigidbody* thrown = nullptr;
  Trace run;
  for (int step = 0; step < 300; ++step) {
    if (step == 120) {  // all asleep by now: one is hit awake
      thrown = MakeBox("Thrown", {-6, 0.5f, 0}, 10);
      thrown->SetVelocity({12, 0, 0});
    }
    if (step == 200) boxes[2]->MovePosition({6, 0.5f, 4});  // moved while asleep
    w.Step(0.02);
    for (engine::Rigidbody* rb : boxes) {
      run.positions.push_back(rb->transform().position());
      run.rotations.push_back(rb->transform().rotation());
    }
  }
  run.kept = w.Get<engine::Physics>().bullet().restingWorld().kept();
  return run;
}

TEST(RestingWorld, SleepingBodiesKeptAsTheyAreMoveAsIfPredicted) {
  const Trace with = Settle(true);
  const Trace without = Settle(false);
  ASSERT_EQ(with.positions.size(), without.positions.size());
  for (std::size_t i = 0; i < with.positions.size(); ++i) {
    ASSERT_EQ(std::memcmp(&with.positions[i], &without.positions[i], sizeof(Vector3)), 0) << "entry " << i;
    ASSERT_EQ(std::memcmp(&with.rotations[i], &without.rotations[i], sizeof(Quaternion)), 0) << "entry " << i;
  }
  EXPECT_GT(with.kept, 200u) << "the boxes slept for most of the run";
  EXPECT_EQ(without.kept, 0u);
}

}  // namespace

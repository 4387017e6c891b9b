// A contact that begins in a step also continues in it: Stay follows Enter in the same step, so
// per-step contact logic sees the first step of a push.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collision.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;

struct StepLog : engine::Component {
  std::vector<std::string>* lines = nullptr;
  void OnCollisionEnter(const engine::Collision& c) override {
    lines->push_back("enter " + std::to_string(engine::Time::frameCount()) + " " +
                     std::to_string(c.contacts.size() > 0));
  }
  void OnCollisionStay(const engine::Collision& c) override {
    lines->push_back("stay " + std::to_string(engine::Time::frameCount()) + " " +
                     std::to_string(c.contacts.size() > 0));
  }
};

TEST(CollisionScenario, TheStepAContactBeginsReportsEnterThenStayWithItsContacts) {
  std::vector<std::string> lines;
  engine::World w;
  engine::Rigidbody* a = MakeBox("A", {-1.2f, 0, 0});
  engine::Rigidbody* b = MakeBox("B", {1.2f, 0, 0});
  a->useGravity = b->useGravity = false;
  a->gameObject().AddComponent<StepLog>()->lines = &lines;
  a->SetVelocity({2, 0, 0});
  for (int i = 0; i < 100 && lines.empty(); ++i) w.Step(0.02);
  ASSERT_EQ(lines.size(), 2u);
  const std::string frame = lines[0].substr(6, lines[0].rfind(' ') - 6);
  EXPECT_EQ(lines[0], "enter " + frame + " 1");
  EXPECT_EQ(lines[1], "stay " + frame + " 1");
  w.Step(0.02);
  ASSERT_EQ(lines.size(), 3u) << "one Stay a step while touching";
  EXPECT_EQ(lines[2].substr(0, 5), "stay ");
}

}  // namespace

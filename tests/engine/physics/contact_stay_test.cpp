// A contact that begins in a step also continues in it: Stay follows Enter in the same step, so
// per-step contact logic sees the first step of a push.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collision.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;

// Each handler appends one entry, "enter" or "stay", the frame count, then 1 if the collision
// carried contacts and 0 if not, as in "enter 35 1". The test below cuts these strings by
// position, so the single spaces between the parts matter.
struct StepLog : engine::Component {
  // Not owned, and used without a null check: it has to be set before the first step in which the
  // body can touch something.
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
  // Declared before the world so that it outlives the component that holds a pointer to it.
  std::vector<std::string> lines;
  engine::World w;
  engine::Rigidbody* a = MakeBox("A", {-1.2f, 0, 0});
  engine::Rigidbody* b = MakeBox("B", {1.2f, 0, 0});
  a->useGravity = b->useGravity = false;
  a->gameObject().AddComponent<StepLog>()->lines = &lines;
  a->SetVelocity({2, 0, 0});
  // Stops after the first step that logs anything. The limit of 100 steps is 2 s, or 4 m of travel
  // at 2 m/s, more than the 2.4 m between the two centres.
  for (int i = 0; i < 100 && lines.empty(); ++i) w.Step(0.02);
  // Both entries must come from that one step, because the loop ends as soon as the log is no
  // longer empty.
  ASSERT_EQ(lines.size(), 2u);
  // Takes the frame number out of the middle: in "enter 35 1" the prefix is 6 characters and the
  // last space is at 8, so 2 characters, "35", are kept. Both entries are then compared against
  // this same number.
  const std::string frame = lines[0].substr(6, lines[0].rfind(' ') - 6);
  EXPECT_EQ(lines[0], "enter " + frame + " 1");
  EXPECT_EQ(lines[1], "stay " + frame + " 1");
  w.Step(0.02);
  ASSERT_EQ(lines.size(), 3u) << "one Stay a step while touching";
  EXPECT_EQ(lines[2].substr(0, 5), "stay ");
}

}  // namespace

namespace {

// The points of the last Stay, relative to the box's own position.
struct PointLog : engine::Component {
  std::vector<engine::math::Vector3> points;
  void OnCollisionStay(const engine::Collision& c) override {
    // Without this the points of all earlier steps would pile up and the counts could not be
    // compared.
    points.clear();
    // Subtracting the position lets boxes standing at different x be compared point by point.
    for (const auto& p : c.contacts) points.push_back(p.point - transform().position());
  }
};

// The points of each of `count` boxes settled side by side on one floor.
std::vector<std::vector<engine::math::Vector3>> SettledPoints(int count) {
  engine::World w;
  auto* floor = engine::GameObject::Create("Floor");
  // Centred half its height below zero, so the top is at y = 0. It reaches x = 200, beyond the
  // last of 40 boxes at x = 156.
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
  std::vector<PointLog*> logs;
  for (int i = 0; i < count; ++i)
    logs.push_back(
        MakeBox("Box" + std::to_string(i), {4.0f * i, 0.5f, 0})->gameObject().AddComponent<PointLog>());
  for (int i = 0; i < 30; ++i) w.Step(0.02);
  // The points are copied out while the world and its components still exist.
  std::vector<std::vector<engine::math::Vector3>> out;
  for (auto* log : logs) out.push_back(log->points);
  return out;
}

// Points are compared index by index, so the same set of points in another order fails too.
TEST(CollisionScenario, APairsContactsComeInTheSameOrderHoweverManyOtherPairsTouch) {
  const std::vector<engine::math::Vector3> alone = SettledPoints(1)[0];
  // With a single point there would be no order to check.
  ASSERT_GE(alone.size(), 2u) << "a box resting flat touches at several points";
  for (int count : {4, 12, 40}) {
    const auto crowded = SettledPoints(count);
    for (int b = 0; b < count; ++b) {
      ASSERT_EQ(crowded[b].size(), alone.size()) << "box " << b << " of " << count;
      for (std::size_t i = 0; i < alone.size(); ++i)
        EXPECT_LT((crowded[b][i] - alone[i]).magnitude(), 1e-3f)
            << "point " << i << " of box " << b << " of " << count;
    }
  }
}

}  // namespace

// Trigger and collision callbacks after each step.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/component_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/sphere_collider.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;
using engine::Collider;
using engine::Collision;
using engine::Physics;
using engine::Rigidbody;

// Shared by the listeners of a test, so lines from different objects sit in one list in the order
// they were delivered. Tests declare it before the World, which makes it outlive the world whose
// components point at it.
struct Log {
  std::vector<std::string> lines;
  std::vector<Collision> enters;
};

// Writes each callback as "receiver kind phase other", which makes the two sides of a pair
// distinct lines. The log pointer must be set before the first step, since the callbacks use it
// unchecked.
class Listener : public engine::Component {
 public:
  Log* log = nullptr;
  void OnTriggerEnter(Collider& c) override {
    log->lines.push_back(gameObject().name + " trigger enter " + c.gameObject().name);
  }
  void OnTriggerStay(Collider& c) override {
    log->lines.push_back(gameObject().name + " trigger stay " + c.gameObject().name);
  }
  void OnTriggerExit(Collider& c) override {
    log->lines.push_back(gameObject().name + " trigger exit " + c.gameObject().name);
  }
  void OnCollisionEnter(const Collision& c) override {
    log->lines.push_back(gameObject().name + " collision enter " + c.gameObject->name);
    // Stored as a copy so that the contacts and velocity can be examined once stepping has
    // finished.
    log->enters.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override {
    log->lines.push_back(gameObject().name + " collision stay " + c.gameObject->name);
  }
  void OnCollisionExit(const Collision& c) override {
    log->lines.push_back(gameObject().name + " collision exit " + c.gameObject->name);
  }
};

// Matches whole lines, so "Gate trigger enter Ball" does not count the mirrored "Ball trigger
// enter Gate".
int Count(const Log& log, const std::string& line) {
  return static_cast<int>(std::count(log.lines.begin(), log.lines.end(), line));
}

// A gate trigger at the origin and a ball flying through it along +z.
struct Gate {
  engine::GameObject* gate;
  Rigidbody* ball;
};
// Builds the pair but does not step, so a caller can still change layers, parking or listeners.
// The log has to outlive the objects made here. A world must already exist, as it does in each
// test that calls this.
Gate MakeGate(Log& log, int ballLayer) {
  Gate g;
  g.gate = engine::GameObject::Create("Gate");
  auto* box = g.gate->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  // One unit thick and centred on the origin, so the gate spans z from -0.5 to 0.5.
  box->size = {4, 4, 1};
  g.gate->AddComponent<Listener>()->log = &log;
  g.ball = MakeBox("Ball", {0, 0, -3}, 1, {0.5f, 0.5f, 0.5f});
  g.ball->gameObject().SetLayer(ballLayer);
  // Without gravity the ball keeps its height and its speed, so its position follows from time
  // alone: z = -3 + 5t.
  g.ball->useGravity = false;
  g.ball->gameObject().AddComponent<Listener>()->log = &log;
  g.ball->SetVelocity({0, 0, 5});
  return g;
}

TEST(TriggerScenario, BodyPassingThroughReportsEnterOnceStayWhileInsideAndExit) {
  Log log;
  engine::World w;
  MakeGate(log, engine::layers::Default);
  StepFor(w, 0.5f);  // 2.5 m: reaching the gate
  EXPECT_EQ(Count(log, "Gate trigger enter Ball"), 1);
  EXPECT_EQ(Count(log, "Ball trigger enter Gate"), 1);
  // The ball's centre goes from about z = -0.5 to 0.5, so it still overlaps the gate: stays pile
  // up, with no second enter and no exit yet.
  StepFor(w, 0.2f);
  EXPECT_EQ(Count(log, "Gate trigger enter Ball"), 1);
  EXPECT_GT(Count(log, "Gate trigger stay Ball"), 3);
  EXPECT_EQ(Count(log, "Gate trigger exit Ball"), 0);
  // Another second takes it to about z = 5.5, well clear of the gate.
  StepFor(w, 1);
  EXPECT_EQ(Count(log, "Gate trigger enter Ball"), 1);
  EXPECT_EQ(Count(log, "Gate trigger exit Ball"), 1);
  EXPECT_EQ(Count(log, "Ball trigger exit Gate"), 1);
  // The ball is not slowed by a trigger.
  EXPECT_EQ(Count(log, "Ball collision enter Gate"), 0);
}

TEST(TriggerScenario, ParkedBodyMovedThroughAStandingTriggerEntersAndLeaves) {
  // Both sleep: the trigger because it stands still, the body because it is parked.
  Log log;
  engine::World w;
  Gate g = MakeGate(log, engine::layers::Default);
  g.ball->SetParked(true);
  for (int i = 0; i <= 60; ++i) {
    // The body is placed by hand from z = -3 to 3 in steps of 0.1, with one fixed step after each.
    // The gate is 1 unit thick, so about ten of these positions have the centre inside it, enough
    // for more than five stays.
    g.ball->transform().SetPosition({0, 0, -3 + 0.1f * static_cast<float>(i)});
    StepFor(w, engine::Time::fixedDeltaTime());
  }
  // Still asleep after the whole trip, which shows that the events did not depend on the body
  // waking up.
  EXPECT_TRUE(g.ball->IsSleeping());
  EXPECT_EQ(Count(log, "Gate trigger enter Ball"), 1);
  EXPECT_GT(Count(log, "Gate trigger stay Ball"), 5);
  EXPECT_EQ(Count(log, "Gate trigger exit Ball"), 1);
}

TEST(TriggerScenario, LayerMatrixExclusionSilencesThePair) {
  Log log;
  engine::World w;
  // Set after the world is made, because each new world starts with a fresh matrix. The pair is
  // given in one order and read back in the other to show that the setting is symmetric.
  Physics::IgnoreLayerCollision(engine::layers::Props, engine::layers::Default, true);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(engine::layers::Default, engine::layers::Props));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(engine::layers::Default, engine::layers::Road));
  MakeGate(log, engine::layers::Props);
  StepFor(w, 1.5f);
  // Both objects carry a listener, so an empty log means silence on both sides.
  EXPECT_TRUE(log.lines.empty());
}

TEST(TriggerScenario, MovingABodyToAnIgnoredLayerEndsItsPairs) {
  engine::World w;
  Physics::IgnoreLayerCollision(engine::layers::Props, engine::layers::Road, true);
  MakeRoad(engine::RoadMesh::Straight(10, 10, 0, 1), {0, 0, -5});
  Rigidbody* box = MakeBox("Box", {0, 0.6f, 0});
  StepFor(w, 1);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
  // The box is already resting on the road, so the layer change has to end a live contact, not
  // just keep new ones from forming.
  box->gameObject().SetLayer(engine::layers::Props);
  StepFor(w, 0.5f);
  EXPECT_LT(box->transform().position().y, -0.5f);  // falls through the road it no longer meets
  // Meeting again once the matrix allows it.
  box->transform().SetPosition({0, 2, 0});
  // Drops the speed gained while falling, so the fall from y = 2 starts from rest.
  box->SetVelocity({});
  Physics::IgnoreLayerCollision(engine::layers::Props, engine::layers::Road, false);
  StepFor(w, 2);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
}

TEST(TriggerScenario, MatrixResetsWithEachWorld) {
  {
    // The inner scope destroys the first world before the second is created, so the setting has a
    // chance to leak from one to the other.
    engine::World w;
    Physics::IgnoreLayerCollision(3, 4, true);
  }
  engine::World w;
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
}

TEST(TriggerScenario, DeactivatedObjectGetsNoCallbacksAndItsPairsEndSilently) {
  Log log;
  engine::World w;
  Gate g = MakeGate(log, engine::layers::Default);
  // By now the ball's centre is at about z = 0, in the middle of the gate, so the pair is live
  // when the ball is switched off.
  StepFor(w, 0.6f);
  ASSERT_EQ(Count(log, "Gate trigger enter Ball"), 1);
  g.ball->gameObject().SetActive(false);
  // Cleared after the deactivation, so the check covers the steps that follow: neither the ball
  // nor the still active gate may log anything, not even an exit.
  log.lines.clear();
  StepFor(w, 0.5f);
  EXPECT_TRUE(log.lines.empty());
}

TEST(TriggerScenario, TriggerRidingOnABodyMovesWithItAndReportsToTheBodyObject) {
  Log log;
  engine::World w;
  auto* post = engine::GameObject::Create("Post");
  post->transform().SetPosition({0, 0, 5});
  post->AddComponent<engine::BoxCollider>();
  post->AddComponent<Listener>()->log = &log;
  Rigidbody* car = MakeBox("Car", {-5, 0, 0}, 100);
  car->useGravity = false;
  car->gameObject().AddComponent<Listener>()->log = &log;
  auto* sensor = engine::GameObject::Create("Sensor");
  sensor->transform().SetParent(&car->transform(), false);
  // The offset carries the sensor along z = 5, where the post stands, while the car itself passes
  // 5 units away. Any event must therefore come from the sensor.
  sensor->transform().SetLocalPosition({0, 0, 5});
  auto* zone = sensor->AddComponent<engine::SphereCollider>();
  zone->isTrigger = true;
  zone->radius = 1;
  car->SetVelocity({4, 0, 0});
  StepFor(w, 0.6f);
  EXPECT_TRUE(log.lines.empty());  // the sensor's edge is still 1.1 m short of the post
  // After 1.2 s in all the car is at about x = -0.2, so the sensor overlaps the post.
  StepFor(w, 0.6f);
  // The two sides name different objects: the post is told about the sensor's own object, while
  // the car hears the event because its Rigidbody carries the sensor.
  EXPECT_EQ(Count(log, "Post trigger enter Sensor"), 1);
  EXPECT_EQ(Count(log, "Car trigger enter Post"), 1);
  EXPECT_EQ(zone->attachedRigidbody(), car);
  EXPECT_EQ(car->compoundColliders().size(), 1u);  // the trigger is not part of the solid shape
  // This takes the car to about x = 5.8, leaving the sensor's rear edge at 4.8, far beyond the
  // post.
  StepFor(w, 1.5f);
  EXPECT_EQ(Count(log, "Car trigger exit Post"), 1);
}

TEST(CollisionScenario, TwoBodiesReportEnterWithClosingSpeedAndContacts) {
  Log log;
  engine::World w;
  Rigidbody* a = MakeBox("A", {-2, 0, 0}, 2);
  Rigidbody* b = MakeBox("B", {2, 0, 0}, 2);
  for (Rigidbody* r : {a, b}) {
    r->useGravity = false;
    r->gameObject().AddComponent<Listener>()->log = &log;
  }
  a->SetVelocity({3, 0, 0});
  b->SetVelocity({-3, 0, 0});
  StepFor(w, 1);
  EXPECT_EQ(Count(log, "A collision enter B"), 1);
  EXPECT_EQ(Count(log, "B collision enter A"), 1);
  ASSERT_EQ(log.enters.size(), 2u);
  for (const Collision& c : log.enters) {
    // Head-on at 3 each way gives a closing speed of 3 - (-3) = 6. The value has to date from
    // before the impact, as the solver then changes both velocities.
    EXPECT_NEAR(c.relativeVelocity.magnitude(), 6, 0.3f);
    ASSERT_FALSE(c.contacts.empty());
    // Equal speeds from x = -2 and x = 2 make the bodies meet halfway, at x = 0.
    EXPECT_NEAR(c.contacts[0].point.x, 0, 0.1f);
    EXPECT_NE(c.rigidbody, nullptr);
    // The contact and the collision must name the same collider on the other side.
    EXPECT_EQ(c.contacts[0].otherCollider, c.collider);
  }
  // A's view: B is on its +x side, so the normal pushing A away points to -x.
  const Collision& onA = log.enters[0].gameObject == &b->gameObject() ? log.enters[0] : log.enters[1];
  EXPECT_LT(onA.contacts[0].normal.x, -0.9f);
  // The sign depends on the side: for A it is A's velocity minus B's, about +6.
  EXPECT_GT(onA.relativeVelocity.x, 5);
}

TEST(CollisionScenario, ChildColliderReportsToItsObjectAndToTheBodyObject) {
  Log log;
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(10, 10, 0, 1), {0, 0, -5});
  Rigidbody* body = MakeBox("Body", {0, 1.35f, 0});  // set down gently: a drop may bounce once
  body->gameObject().AddComponent<Listener>()->log = &log;
  auto* foot = engine::GameObject::Create("Foot");
  foot->transform().SetParent(&body->transform(), false);
  // The foot's centre starts at y = 1.35 - 1 = 0.35, and its radius of 0.3 leaves a gap of 0.05
  // above the road.
  foot->transform().SetLocalPosition({0, -1, 0});
  foot->AddComponent<engine::SphereCollider>()->radius = 0.3f;
  foot->AddComponent<Listener>()->log = &log;
  StepFor(w, 2);
  // The foot has no Rigidbody added to it and is part of the body's shape, yet its object hears
  // the contact as well as the body's. Each hears it once.
  EXPECT_EQ(Count(log, "Foot collision enter Road"), 1);
  EXPECT_EQ(Count(log, "Body collision enter Road"), 1);
  EXPECT_GT(Count(log, "Body collision stay Road"), 10);
  // Lifting it off ends the pair with an exit.
  body->transform().SetPosition({0, 5, 0});
  // Being moved away rather than bouncing off must also end the pair, so the exit is expected
  // within this short time.
  StepFor(w, 0.1f);
  EXPECT_EQ(Count(log, "Foot collision exit Road"), 1);
}

TEST(CollisionScenario, BodyAsleepOnTheRoadInsideATriggerKeepsReportingTheSameContacts) {
  // Keeps the contact points of each stay in a list of their own, so that later steps can be
  // compared with the first one point by point.
  struct Probe : engine::Component {
    std::vector<std::vector<engine::ContactPoint>> stays;
    int triggerStays = 0;
    void OnCollisionStay(const Collision& c) override { stays.push_back(c.contacts); }
    void OnTriggerStay(Collider&) override { ++triggerStays; }
  };
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(10, 10, 0, 1), {0, 0, -5});
  auto* zone = engine::GameObject::Create("Zone");
  auto* box = zone->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = {6, 6, 6};
  Rigidbody* body = MakeBox("Body", {0, 0.55f, 0});
  auto* probe = body->gameObject().AddComponent<Probe>();
  // Waits for the body to fall asleep, giving up after 400 rounds of 0.02 s, or 8 seconds. The
  // assertion below then tells a timeout from a real sleep.
  for (int i = 0; i < 400 && !body->IsSleeping(); ++i) StepFor(w, 0.02f);
  ASSERT_TRUE(body->IsSleeping());
  // Drops what was gathered while settling, so that what follows was recorded during sleep.
  probe->stays.clear();
  probe->triggerStays = 0;
  const int steps = 20;
  StepFor(w, steps * engine::Time::fixedDeltaTime());
  // Every step while asleep: one stay from the road with the points it rests on, and the zone's.
  ASSERT_GE(probe->stays.size(), static_cast<std::size_t>(steps - 1));
  EXPECT_EQ(probe->triggerStays, static_cast<int>(probe->stays.size()));
  for (const auto& contacts : probe->stays) {
    ASSERT_EQ(contacts.size(), probe->stays.front().size());
    ASSERT_FALSE(contacts.empty());
    for (std::size_t k = 0; k < contacts.size(); ++k) {
      // Compared exactly, not within a tolerance: a sleeping body does not move, so its points
      // must be the same from step to step.
      EXPECT_EQ(contacts[k].point, probe->stays.front()[k].point);
      EXPECT_NEAR(contacts[k].point.y, 0, 0.05f);
    }
  }
  // Woken and pushed out, it slides off the zone's side of the road: the events follow it.
  body->SetVelocity({0, 0, 8});
  // Cleared again so that the first entry is from after the push and not from the sleep.
  probe->stays.clear();
  StepFor(w, 0.1f);
  ASSERT_FALSE(probe->stays.empty());
  // The body travels toward +z, so the last recorded contact must lie further along than the
  // first. Points kept over from the sleep would stay equal.
  EXPECT_GT(probe->stays.back().front().point.z, probe->stays.front().front().point.z);
}

TEST(CollisionScenario, DestroyingAnObjectInsideACallbackIsSafe) {
  struct Killer : engine::Component {
    // Destroys the other object at once, while the step's events are still being handed out.
    void OnCollisionEnter(const Collision& c) override { engine::DestroyImmediate(c.gameObject); }
  };
  engine::World w;
  Rigidbody* a = MakeBox("A", {-1, 0, 0});
  Rigidbody* b = MakeBox("B", {1, 0, 0});
  a->useGravity = b->useGravity = false;
  a->gameObject().AddComponent<Killer>();
  b->gameObject().AddComponent<Killer>();
  a->SetVelocity({5, 0, 0});
  StepFor(w, 0.5f);
  // Each body would destroy the other. The first callback to run removes its partner, whose own
  // callback must then be skipped; were it still delivered, no body would be left. Which of the
  // two survives is left open, and neither a nor b is used after the step.
  EXPECT_EQ(engine::FindObjectsOfType<Rigidbody>().size(), 1u);
}

// Listeners that each override one callback: the tracker hands an event only to the components
// whose type overrides its callback, and every one of them still hears its own.
#define HEARS_ONE(Name, Callback, Line)                    \
  class Name : public engine::Component {                  \
   public:                                                 \
    TORBAKK_COMPONENT(Name)                                \
    Log* log = nullptr;                                    \
    void Callback override { log->lines.push_back(Line); } \
  };
// These lines name no object, so a count covers all components of the class that share the log.
HEARS_ONE(HearsTriggerEnter, OnTriggerEnter(Collider&), "trigger enter")
HEARS_ONE(HearsTriggerStay, OnTriggerStay(Collider&), "trigger stay")
HEARS_ONE(HearsTriggerExit, OnTriggerExit(Collider&), "trigger exit")
HEARS_ONE(HearsCollisionEnter, OnCollisionEnter(const Collision&), "collision enter")
HEARS_ONE(HearsCollisionStay, OnCollisionStay(const Collision&), "collision stay")
HEARS_ONE(HearsCollisionExit, OnCollisionExit(const Collision&), "collision exit")
#undef HEARS_ONE

template <typename... T>
void AddListeners(engine::GameObject& g, Log& log) {
  ((g.AddComponent<T>()->log = &log), ...);
}

// Uses both kinds of pair in one world: a ball through a trigger, then a box on a solid floor.
// Each part also adds a listener for the kind of event it must not cause, which turns a wrong
// delivery into a logged line.
TEST(ContactDelivery, EachCallbackReachesTheComponentsThatOverrideIt) {
  Log log;
  engine::World w;
  // Through a gate: enter, stays, exit.
  Gate g = MakeGate(log, engine::layers::Default);
  // The gate already has a full Listener on the same log. Its lines carry object names, so they do
  // not match the bare phrases counted here.
  AddListeners<HearsTriggerEnter, HearsTriggerStay, HearsTriggerExit, HearsCollisionEnter>(*g.gate, log);
  StepFor(w, 2);
  EXPECT_EQ(Count(log, "trigger enter"), 1);
  EXPECT_GT(Count(log, "trigger stay"), 3);
  EXPECT_EQ(Count(log, "trigger exit"), 1);
  EXPECT_EQ(Count(log, "collision enter"), 0) << "a trigger raises no collision callbacks";

  // Onto a floor: enter, stays; lifted off: exit.
  auto* floor = engine::GameObject::Create("Floor");
  // Placed at x = 20, away from the gate's path. The floor is 1 thick, so its top is at y = -0.5,
  // and the box with its lower face at -0.45 starts 0.05 above it.
  floor->transform().SetPosition({20, -1, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {6, 1, 6};
  Rigidbody* box = MakeBox("Box", {20, 0.05f, 0});  // just above the floor
  AddListeners<HearsCollisionEnter, HearsCollisionStay, HearsCollisionExit, HearsTriggerStay>(
      box->gameObject(), log);
  // The phrase "trigger stay" was logged during the gate part, so the zero expected below needs an
  // empty log.
  log.lines.clear();
  StepFor(w, 0.3f);
  EXPECT_EQ(Count(log, "collision enter"), 1);
  EXPECT_GT(Count(log, "collision stay"), 3);
  EXPECT_EQ(Count(log, "trigger stay"), 0);
  // Lifts the box well clear of the floor; setting the velocity to zero as well keeps leftover
  // motion out of the exit check.
  box->MovePosition({20, 5, 0});
  box->SetVelocity({0, 0, 0});
  StepFor(w, 0.1f);
  EXPECT_EQ(Count(log, "collision exit"), 1);
}

}  // namespace

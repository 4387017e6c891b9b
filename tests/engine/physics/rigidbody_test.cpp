// Bodies on static meshes, rays, pose sync and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/physics/sphere_collider.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;
using engine::Physics;
using engine::RaycastHit;
using engine::Rigidbody;

// Counts Error messages for as long as it lives. The sink holds a pointer to this object, so the
// destructor takes it out before the counter goes away. Tests declare it ahead of the World, so it
// also outlives the world's teardown.
struct LogCapture {
  int errors = 0;
  int token;
  LogCapture() {
    token = engine::Log::AddSink([this](engine::Log::Level l, const std::string&) {
      if (l == engine::Log::Level::Error) ++errors;
    });
  }
  ~LogCapture() { engine::Log::RemoveSink(token); }
};

TEST(RigidbodyScenario, BoxDroppedOnMeshRestsOnItAndSleeps) {
  engine::World w;
  // Straight takes length, width, slope in degrees and segment count, and the road runs along +z
  // from its origin: 40 m from z -20 reaches z 20.
  MakeRoad(engine::RoadMesh::Straight(40, 10, 0, 8), {0, 0, -20});
  Rigidbody* box = MakeBox("Box", {0.3f, 3, 0.7f});
  StepFor(w, 6);
  // The pivot is the middle of a 1 m cube, so resting on a road at y 0 means y 0.5.
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
  EXPECT_LT(box->velocity().magnitude(), 0.05f);
  EXPECT_TRUE(box->IsSleeping());
  // Stays there while asleep, wakes when pushed.
  box->AddForce({0, 0, 50}, engine::ForceMode::VelocityChange);
  EXPECT_FALSE(box->IsSleeping());
  StepFor(w, 0.1f);
  // The box started at z 0.7. Without friction, five steps at 50 m/s would cover 5 m, so 0.9 asks
  // only that the push took hold.
  EXPECT_GT(box->transform().position().z, 0.9f);
}

TEST(RigidbodyScenario, BoxSlidesOverTriangleSeamsWithoutHopping) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(200, 10, 0, 200), {0, 0, -10});  // a seam every metre
  Rigidbody* box = MakeBox("Box", {0, 0.5f, 0});
  // Settles first, so the vertical speed measured below comes from sliding and not from the first
  // contact.
  StepFor(w, 0.5f);
  box->SetVelocity({0, 0, 15});
  float hop = 0;
  for (int i = 0; i < 50; ++i) {
    w.Step(0.02);
    hop = std::max(hop, std::fabs(box->velocity().y));
  }
  EXPECT_GT(box->transform().position().z, 10);
  EXPECT_LT(hop, 0.2f);  // without edge correction the seams kick it up at over 2 m/s
}

TEST(RigidbodyScenario, RayHitsRoadOnItsLayerAndMissesWithAnotherMask) {
  engine::World w;
  auto* road = MakeRoad(engine::RoadMesh::Straight(20, 6, 0, 4), {0, 1, -10});
  RaycastHit hit;
  // The ray starts at y 10 over a road lifted to y 1, hence the distance of 9 below.
  ASSERT_TRUE(Physics::Raycast({0.5f, 10, 2}, {0, -1, 0}, 50, engine::LayerMask::GetMask({"Road"}), hit));
  EXPECT_EQ(hit.collider, road);
  EXPECT_EQ(hit.gameObject()->layer(), engine::layers::Road);
  EXPECT_NEAR(hit.distance, 9, 1e-3f);
  EXPECT_NEAR(hit.point.y, 1, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_FALSE(Physics::Raycast({0.5f, 10, 2}, {0, -1, 0}, 50, engine::LayerMask::GetMask({"Vehicle"}), hit));
  EXPECT_FALSE(
      Physics::Raycast({0.5f, 10, 2}, {0, -1, 0}, 5, engine::LayerMask::Everything, hit));  // too short
}

TEST(RigidbodyScenario, RayReportsTheChildColliderOfACompoundAndSkipsTriggers) {
  engine::World w;
  Rigidbody* body = MakeBox("Body", {0, 0, 0});
  // Gravity would lower the arm by 2 to 4 mm in the single step, more than the 1 mm the hit point
  // is allowed.
  body->useGravity = false;
  auto* child = engine::GameObject::Create("Arm");
  child->SetLayer(engine::layers::Props);
  child->transform().SetParent(&body->transform(), false);
  child->transform().SetLocalPosition({3, 0, 0});
  auto* arm = child->AddComponent<engine::SphereCollider>();
  auto* trig = engine::GameObject::Create("Trigger");
  trig->transform().SetPosition({3, 5, 0});
  trig->AddComponent<engine::BoxCollider>()->isTrigger = true;
  w.Step(0.02);
  RaycastHit hit;
  // On its way down at x 3 the ray meets the trigger box around y 5 first, and has to pass it to
  // reach the arm's top at 0.5.
  ASSERT_TRUE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, 20, engine::LayerMask::Everything, hit));
  EXPECT_EQ(hit.collider, arm);
  EXPECT_EQ(hit.rigidbody, body);
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_EQ(arm->attachedRigidbody(), body);
  // The mask is matched against the arm's own layer, Props. The body's box spans only x -0.5 to
  // 0.5, out of the ray's path.
  EXPECT_FALSE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, 20, engine::LayerMask::GetMask({"Default"}), hit));
}

TEST(RigidbodyScenario, StaticColliderFollowsItsTransformAndScale) {
  engine::World w;
  auto* go = engine::GameObject::Create("Crate");
  go->AddComponent<engine::BoxCollider>();
  RaycastHit hit;
  // No step has run yet: a collider just added can already be hit.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, engine::LayerMask::Everything, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  go->transform().SetPosition({0, 2, 0});
  go->transform().SetLocalScale({1, 3, 1});
  w.Step(0.02);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, engine::LayerMask::Everything, hit));
  // Centre at 2 plus half the scaled height, 3 / 2, gives 3.5.
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
}

TEST(RigidbodyScenario, VelocityRoundTripsAndTransformMovesTeleport) {
  engine::World w;
  Rigidbody* box = MakeBox("Box", {0, 10, 0});
  box->useGravity = false;
  box->SetVelocity({1, 2, 3});
  EXPECT_EQ(box->velocity(), Vector3(1, 2, 3));
  w.Step(0.02);
  EXPECT_NEAR(box->velocity().y, 2, 1e-4f);
  EXPECT_NEAR(box->transform().position().x, 0.02f, 1e-4f);
  box->SetAngularVelocity({0, 1, 0});
  EXPECT_NEAR(box->angularVelocity().y, 1, 1e-5f);

  // A write to the transform is a jump, not motion: the step starts from x 50, adds 1 m/s * 0.02 s
  // and ends at 50.02, and the velocity does not pick up the distance jumped.
  box->transform().SetPosition({50, 10, 0});
  w.Step(0.02);
  EXPECT_NEAR(box->transform().position().x, 50.02f, 1e-3f);
  EXPECT_NEAR(box->velocity().x, 1, 1e-4f);
}

TEST(RigidbodyScenario, ForceModesChangeVelocityByTheirRules) {
  struct Case {
    engine::ForceMode mode;
    float expected;  // m/s after one 0.02 s step, 10 kg, input 100
  };
  // Force gives 100 / 10 * 0.02 = 0.2, Acceleration 100 * 0.02 = 2, Impulse 100 / 10 = 10, and
  // VelocityChange takes the 100 as it is.
  const Case cases[] = {{engine::ForceMode::Force, 0.2f},
                        {engine::ForceMode::Acceleration, 2.0f},
                        {engine::ForceMode::Impulse, 10.0f},
                        {engine::ForceMode::VelocityChange, 100.0f}};
  for (const auto& c : cases) {
    engine::World w;
    Rigidbody* box = MakeBox("Box", {0, 10, 0}, 10);
    box->useGravity = false;
    w.Step(0.02);
    box->AddForce({100, 0, 0}, c.mode);
    w.Step(0.02);
    EXPECT_NEAR(box->velocity().x, c.expected, c.expected * 0.01f) << static_cast<int>(c.mode);
  }
}

TEST(RigidbodyScenario, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  engine::World w;
  Rigidbody* pusher = MakeBox("Pusher", {0, 0.5f, 0}, 100, {1, 1, 1});
  pusher->SetIsKinematic(true);
  Rigidbody* box = MakeBox("Box", {0, 0.5f, 1.2f}, 1);
  box->useGravity = false;
  w.Step(0.02);
  // 50 moves of 0.04 m make 2 m, at 2 m/s. The pusher's front face ends at z 2.5, so the pushed
  // box has its centre at 3.0 or beyond; 2.9 leaves room for a slight overlap. The faces start 0.2
  // m apart, so they meet after about five steps.
  for (int i = 0; i < 50; ++i) {
    pusher->MovePosition(pusher->position() + Vector3(0, 0, 0.04f));
    w.Step(0.02);
  }
  EXPECT_NEAR(pusher->transform().position().z, 2.0f, 1e-3f);
  EXPECT_GT(box->transform().position().z, 2.9f);
  EXPECT_GT(box->velocity().z, 0.5f);
  // Driving the transform directly works the same way.
  for (int i = 0; i < 50; ++i) {
    // 50 * 0.06 adds 3 m: the pusher ends at 5 and the box centre at 6 or beyond, again less 0.1 m
    // of slack.
    pusher->transform().SetPosition(pusher->transform().position() + Vector3(0, 0, 0.06f));
    w.Step(0.02);
  }
  EXPECT_NEAR(pusher->position().z, 5.0f, 1e-3f);
  EXPECT_GT(box->transform().position().z, 5.9f);
}

TEST(RigidbodyScenario, BadMassIsClampedAndReported) {
  LogCapture log;
  engine::World w;
  Rigidbody* box = MakeBox("Box", {0, 10, 0}, -5);
  w.Step(0.02);
  EXPECT_GE(log.errors, 1);
  // An impulse changes velocity by its size over the mass, so it would show a bad divisor. Only
  // finite results are asked for; the value that -5 is clamped to is left open.
  box->AddForce({0, 1, 0}, engine::ForceMode::Impulse);
  w.Step(0.02);
  EXPECT_TRUE(std::isfinite(box->velocity().y));
  EXPECT_TRUE(std::isfinite(box->transform().position().y));
}

TEST(RigidbodyScenario, BodyWithAbsurdSpeedIsResetAndReported) {
  LogCapture log;
  engine::World w;
  Rigidbody* box = MakeBox("Box", {0, 10, 0});
  // One good step first, so the bad speed meets a body already simulated at a valid pose.
  w.Step(0.02);
  box->SetVelocity({NAN, 0, 0});
  w.Step(0.02);
  EXPECT_GE(log.errors, 1);
  EXPECT_TRUE(std::isfinite(box->transform().position().x));
  EXPECT_NEAR(box->transform().position().x, 0, 1e-3f);
  box->SetVelocity({1e6f, 0, 0});
  w.Step(0.02);
  // Let through, 1e6 m/s would carry the box 20 km in one 0.02 s step.
  EXPECT_LT(std::fabs(box->transform().position().x), 1);
  EXPECT_EQ(box->velocity().x, 0);
  box->transform().SetPosition({NAN, 0, 0});
  w.Step(0.02);
  EXPECT_TRUE(std::isfinite(box->transform().position().x));
}

TEST(RigidbodyScenario, MeshWithDegenerateTrianglesKeepsTheGoodOnes) {
  LogCapture log;
  engine::World w;
  auto* go = engine::GameObject::Create("Road");
  auto* mc = go->AddComponent<engine::MeshCollider>();
  // One good triangle, one with repeated vertices, one out of range.
  mc->SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 0}}, {0, 1, 2, 0, 0, 1, 0, 1, 7});
  // The good triangle narrows towards +x. At x -2 it still reaches 3.5 m to either side in z, so
  // the whole box has ground under it.
  Rigidbody* box = MakeBox("Box", {-2, 2, 0});
  StepFor(w, 2);
  EXPECT_EQ(mc->triangleCount(), 1);
  EXPECT_GE(log.errors, 1);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
}

TEST(RigidbodyScenario, CollidersAddedAndRemovedAtRunTimeRebuildTheBody) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(20, 10, 0, 2), {0, 0, -10});
  Rigidbody* body = MakeBox("Body", {0, 2, 0});
  StepFor(w, 2);
  EXPECT_NEAR(body->transform().position().y, 0.5f, 0.05f);
  // A collider lower down lifts the body; removing the original keeps the new one.
  body->transform().SetPosition({0, 3, 0});
  auto* extra = body->gameObject().AddComponent<engine::SphereCollider>();
  // The sphere's lowest point is 0.5 + 0.5 = 1 m below the pivot, against 0.5 m for the box, so
  // the body comes to rest at y 1.
  extra->center = {0, -0.5f, 0};
  extra->radius = 0.5f;
  // Removed after the sphere is added, so the body is never without a collider.
  engine::DestroyImmediate(body->gameObject().GetComponent<engine::BoxCollider>());
  StepFor(w, 2);
  EXPECT_EQ(body->compoundColliders().size(), 1u);
  EXPECT_NEAR(body->transform().position().y, 1.0f, 0.05f);
}

// A body held kinematic and let go (a prop knocked loose) keeps its colliders' shapes across the
// rebuild; a collider resized since gets a new one, whatever else made the body rebuild.
TEST(RigidbodyScenario, ABodyLetGoFallsAndAResizedColliderIsRebuiltOnTheNextRelease) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(20, 10, 0, 2), {0, 0, -10});
  Rigidbody* body = MakeBox("Body", {0, 3, 0});
  body->SetIsKinematic(true);
  StepFor(w, 1);
  EXPECT_NEAR(body->transform().position().y, 3, 1e-4f) << "held";
  body->SetIsKinematic(false);
  StepFor(w, 2);
  EXPECT_NEAR(body->transform().position().y, 0.5f, 0.05f);
  body->SetIsKinematic(true);
  // Resized while held. After the release the body rests at 3 / 2 = 1.5; with the old shape it
  // would sink to 0.5.
  body->gameObject().GetComponent<engine::BoxCollider>()->size = {1, 3, 1};
  body->transform().SetPosition({0, 4, 0});
  StepFor(w, 0.1f);
  body->SetIsKinematic(false);
  StepFor(w, 2);
  EXPECT_NEAR(body->transform().position().y, 1.5f, 0.05f) << "rests on its new size";
}

TEST(RigidbodyScenario, FastBodyDoesNotTunnelThroughAThinRoad) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(20, 10, 0, 2, 0.1f), {0, 0, -10});
  Rigidbody* ball = MakeBox("Ball", {0, 5, 0}, 1, {0.3f, 0.3f, 0.3f});
  // At 120 m/s a full step covers 2.4 m, eight times the ball's size, so its end positions alone
  // could lie on either side of the road.
  ball->SetVelocity({0, -120, 0});
  StepFor(w, 1);
  EXPECT_GT(ball->transform().position().y, 0);
}

// The tunnelling guard sweeps fast bodies; a truck whose centre of mass sits low, near the road it
// rides above on its wheels, must not be caught by the road under it and held back.
TEST(RigidbodyScenario, AFastTruckWithALowCentreOfMassRollsOnAtSpeed) {
  for (int substeps : {2, 4}) {
    engine::World w;
    // The substep count sets how far the truck travels between checks: at 40 m/s, 0.4 m with 2
    // substeps and 0.2 m with 4.
    w.Get<Physics>().substeps = substeps;
    MakeRoad(engine::RoadMesh::Straight(400, 12, 0, 40), {0, 0, -20});
    Truck truck = MakeTruck({0, 0, 0});
    truck.body->SetCenterOfMass({0, 0.3f, 0});
    StepFor(w, 0.5f);
    truck.body->SetVelocity({0, 0, 40});
    const float z0 = truck.body->transform().position().z;
    StepFor(w, 0.5f);
    // Half a second at 40 m/s is 20 m, so 17 allows for some rolling loss but not for being held
    // back.
    EXPECT_GT(truck.body->transform().position().z - z0, 17.0f) << substeps << " substeps";
    EXPECT_GT(truck.body->velocity().z, 30.0f) << substeps << " substeps";
  }
}

// A parked body moved by its object stays asleep, yet where it now stands it is met: an awake body
// running into it wakes it and pushes it on.
TEST(RigidbodyScenario, AParkedBodyMovesAsleepAndIsStillMetWhereItStands) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(100, 10, 0, 10), {0, 0, -50});
  Rigidbody* parked = MakeBox("Parked", {0, 0.5f, -20});
  StepFor(w, 0.5f);
  parked->SetParked(true);
  for (int i = 0; i < 30; ++i) {
    // The last pass has i = 29, which puts the body at -20 + 14.5 = -5.5.
    parked->transform().SetPosition({0, 0.5f, -20 + i * 0.5f});
    w.Step(0.02);
    ASSERT_TRUE(parked->IsSleeping()) << "step " << i;
  }
  EXPECT_NEAR(parked->transform().position().z, -5.5f, 1e-3f);

  // The centres are 3.5 m apart and the faces 2.5 m, so at 10 m/s the hit comes after roughly a
  // quarter of a second, well inside the 50 steps.
  Rigidbody* runner = MakeBox("Runner", {0, 0.5f, -2});
  StepFor(w, 0.2f);
  runner->SetVelocity({0, 0, -10});
  bool woken = false;
  for (int i = 0; i < 50; ++i) {
    w.Step(0.02);
    // Latched, because the body may be asleep again by the last step.
    woken = woken || !parked->IsSleeping();
  }
  EXPECT_TRUE(woken) << "woken by the hit";
  EXPECT_LT(parked->transform().position().z, -6.0f) << "pushed on from where it was moved to";
  // Being woken does not clear the parked flag; SetParked(false) does.
  EXPECT_TRUE(parked->parked());
  parked->SetParked(false);
  EXPECT_FALSE(parked->parked());
}

TEST(RigidbodyScenario, DebugLinesAreCollectedOnlyWhenEnabled) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(10, 4, 0, 1), {0, 0, -5});
  // Sunk 1 cm into the road, so the two touch from the first step.
  MakeBox("Box", {0, 0.49f, 0});
  w.Step(0.02);
  EXPECT_TRUE(Physics::DebugLines().empty());
  Physics::SetDebugDrawEnabled(true);
  w.Step(0.02);
  // A box outline has 12 edges, so more than 12 lines means something besides the box is drawn
  // too.
  EXPECT_GT(Physics::DebugLines().size(), 12u);
  MakeTruck({0, 0, 0});
  w.Step(0.02);
  int rays = 0;
  // The comparison adds 1 for each line in the ground ray colour and 0 for the others.
  for (const auto& line : Physics::DebugLines()) rays += line.color == engine::WheelCollider::kRayHitColor;
  EXPECT_EQ(rays, 4);  // one ground ray per wheel from the last substep
}

}  // namespace

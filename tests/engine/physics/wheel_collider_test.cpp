// The truck on four wheel colliders: suspension rest, drive, slopes, landings and wheel queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/detail/sim_state.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;
using engine::WheelCollider;
using engine::WheelHit;

constexpr float kSlope = 20;                                    // deg
constexpr float kHoldingTorque = 500.0f * (20.0f / 45.0f) * 3;  // N·m per wheel

Vector3 SlopeDir() {
  float a = kSlope * engine::math::Mathf::Deg2Rad;
  return {0, std::sin(a), std::cos(a)};
}

// A truck standing on a 20° road, `along` metres up it, nose uphill.
Truck TruckOnSlope(float along) {
  MakeRoad(engine::RoadMesh::Straight(300, 12, kSlope, 30), {0, 0, -20});
  Vector3 at = Vector3(0, 0, -20) + SlopeDir() * along;
  Truck t = MakeTruck(at, Quaternion::Euler(-kSlope, 0, 0));
  return t;
}

TEST(WheelColliderScenario, TruckRestsOnItsFourWheelsAtTheTargetPosition) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(100, 12, 0, 10), {0, 0, -50});
  Truck t = MakeTruck({0, 0.3f, 0});
  StepFor(w, 4);
  for (WheelCollider* wheel : t.wheels) {
    EXPECT_NEAR(wheel->sprungMass(), 175, 0.5f);
    EXPECT_TRUE(wheel->isGrounded());
    EXPECT_NEAR(wheel->compression(), 0.15f, 0.01f);  // halfway along 0.3 m of travel
    WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_NEAR(hit.force, 175 * 9.81f, 60);
  }
  EXPECT_NEAR(t.root->transform().position().y, 0, 0.02f);
  EXPECT_NEAR(t.root->transform().up().y, 1, 1e-3f);
  EXPECT_LT(t.body->velocity().magnitude(), 0.05f);
}

TEST(WheelColliderScenario, SprungMassFollowsTheCentreOfMass) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(100, 12, 0, 10), {0, 0, -50});
  Truck t = MakeTruck({0, 0.3f, 0});
  t.body->SetCenterOfMass({0, 0.8f, 0.75f});  // halfway to the front axle
  w.Step(0.02);
  EXPECT_NEAR(t.wheels[0]->sprungMass() + t.wheels[1]->sprungMass(), 700 * 0.75f, 1);
  EXPECT_NEAR(t.wheels[2]->sprungMass() + t.wheels[3]->sprungMass(), 700 * 0.25f, 1);
  EXPECT_NEAR(t.wheels[0]->sprungMass(), t.wheels[1]->sprungMass(), 0.5f);
}

TEST(WheelColliderScenario, TruckAcceleratesOnFlatRoadWith500NmPerWheel) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(400, 12, 0, 40), {0, 0, -20});
  Truck t = MakeTruck({0, 0, 0});
  StepFor(w, 1);
  t.Drive(500);
  StepFor(w, 3);
  float speed = t.body->velocity().z;
  EXPECT_GT(speed, 8);
  EXPECT_LT(speed, 25);
  EXPECT_NEAR(t.root->transform().position().x, 0, 0.3f);  // straight
  EXPECT_GT(t.wheels[2]->rpm(), 100);
  // Releasing the throttle and braking brings it to a stop.
  t.Drive(0);
  t.Brake(2000);
  StepFor(w, 4);
  EXPECT_LT(t.body->velocity().magnitude(), 0.2f);
}

TEST(WheelColliderScenario, TruckClimbsA20DegreeSlopeWith1250Nm) {
  engine::World w;
  Truck t = TruckOnSlope(20);
  StepFor(w, 0.5f);
  Vector3 start = t.root->transform().position();
  t.Drive(1250);
  StepFor(w, 4);
  float climbed = Vector3::Dot(t.root->transform().position() - start, SlopeDir());
  EXPECT_GT(climbed, 3);
  EXPECT_GT(Vector3::Dot(t.body->velocity(), SlopeDir()), 1);
}

TEST(WheelColliderScenario, HoldingTorqueOnTheSlopeRollsBackFarLessThanNone) {
  auto rollBack = [](float motor, float brake) {
    engine::World w;
    Truck t = TruckOnSlope(40);
    t.Drive(motor);
    t.Brake(brake);
    w.Step(0.02);
    Vector3 start = t.root->transform().position();
    StepFor(w, 3);
    return -Vector3::Dot(t.root->transform().position() - start, SlopeDir());
  };
  float free = rollBack(0, 0);
  EXPECT_GT(free, 3);
  EXPECT_LT(rollBack(kHoldingTorque, 0), free * 0.2f);      // as drive torque
  EXPECT_LT(std::fabs(rollBack(0, kHoldingTorque)), 0.3f);  // as brake torque: stands
}

TEST(WheelColliderScenario, TwoMetreDropLandsWithoutSinkingOrBouncingOff) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(100, 12, 0, 10), {0, 0, -50});
  Truck t = MakeTruck({0, 2, 0});
  float lowest = 10, highestAfterLanding = -10;
  bool landed = false;
  for (int i = 0; i < 250; ++i) {
    w.Step(0.02);
    float y = t.root->transform().position().y;
    lowest = std::min(lowest, y);
    if (t.wheels[0]->isGrounded()) landed = true;
    if (landed && i > 60) highestAfterLanding = std::max(highestAfterLanding, y);
  }
  EXPECT_TRUE(landed);
  EXPECT_GT(lowest, -0.35f);  // the chassis stays clear of the road; tyres may bottom out
  EXPECT_LT(highestAfterLanding, 0.3f);
  EXPECT_NEAR(t.root->transform().position().y, 0, 0.03f);
  EXPECT_LT(t.body->velocity().magnitude(), 0.1f);
}

TEST(WheelColliderScenario, GroundedWheelReportsItsColliderAndAirborneWheelDoesNot) {
  engine::World w;
  auto* road = MakeRoad(engine::RoadMesh::Straight(100, 12, 0, 10), {0, 0, -50});
  road->gameObject().SetLayer(engine::layers::EndGame);
  Truck t = MakeTruck({0, 0, 0});
  StepFor(w, 0.5f);
  WheelHit hit;
  ASSERT_TRUE(t.wheels[0]->GetGroundHit(hit));
  EXPECT_EQ(hit.collider, road);
  EXPECT_EQ(hit.collider->gameObject().layer(), engine::layers::EndGame);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
  EXPECT_NEAR(hit.forwardDir.z, 1, 1e-3f);
  EXPECT_NEAR(hit.sidewaysDir.x, 1, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0, 0.02f);

  t.root->transform().SetPosition({0, 20, 0});
  w.Step(0.02);
  for (WheelCollider* wheel : t.wheels) {
    EXPECT_FALSE(wheel->isGrounded());
    EXPECT_FALSE(wheel->GetGroundHit(hit));
  }
}

// What a wheel's ray may hit is gathered once per step: a body that is still away at the step's
// start but arrives under the wheel within the step is found all the same, whether it travels a
// few metres or a kinematic body is sent from far away.
TEST(WheelColliderScenario, ABodyArrivingUnderAWheelWithinAStepIsFound) {
  for (float away : {6.0f, 40.0f}) {
    SCOPED_TRACE(away);
    engine::World w;
    MakeRoad(engine::RoadMesh::Straight(100, 12, 0, 10), {0, 0, -50});
    Truck t = MakeTruck({0, 0, 0});
    StepFor(w, 0.3f);  // settled, not yet asleep: a sleeping body's wheels do not look again
    const Vector3 under = t.wheels[0]->transform().position() - Vector3(0, 0.55f, 0);
    engine::Rigidbody* plank = MakeBox("plank", under + Vector3(away, 0, 0), 50, {1, 0.2f, 1});
    plank->SetIsKinematic(true);
    w.Step(0.02);
    WheelHit hit;
    ASSERT_TRUE(t.wheels[0]->GetGroundHit(hit));
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_NE(hit.collider->gameObject().name, "plank");
    plank->MovePosition(under);
    w.Step(0.02);
    ASSERT_TRUE(t.wheels[0]->GetGroundHit(hit));
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject().name, "plank");
  }
}

// The road triangles a wheel group gathered are kept from step to step while it stays among them:
// a road moved under the truck is met at its new place, not where it was gathered.
TEST(WheelColliderScenario, ARoadMovedUnderTheTruckIsMetWhereItIsNow) {
  engine::World w;
  auto* road = MakeRoad(engine::RoadMesh::Straight(100, 12, 0, 100), {0, 0, -50});
  Truck t = MakeTruck({0, 0, 0});
  StepFor(w, 0.5f);
  road->transform().SetPosition({0, -0.1f, -47});  // 3 m along, with 1 m quads: other triangles
  w.Step(0.02);
  for (WheelCollider* wheel : t.wheels) {
    WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, road);
    EXPECT_NEAR(hit.point.y, -0.1f, 0.02f);
  }
}

// The wheels test their ray against what was gathered near them once per step: they must find
// exactly the ground a plain ray finds, across a turned piece, a step up between pieces, a kerb,
// a loose crate and off the end of the road.
TEST(WheelColliderScenario, WheelsFindTheGroundAPlainRayFinds) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(60, 12, 0, 6), {0, 0, -20}, "first");
  auto* turned = MakeRoad(engine::RoadMesh::Straight(60, 12, 0, 6), {0.3f, 0.15f, 100}, "turned");
  turned->transform().SetRotation(Quaternion::Euler(0, 180, 0));
  auto* kerb = engine::GameObject::Create("kerb");
  kerb->transform().SetPosition({0.9f, 0.1f, 25});
  kerb->AddComponent<engine::BoxCollider>()->size = {0.6f, 0.2f, 2};
  // A loose crate in the left wheels' path: a body the rays meet and push along.
  auto* crate = MakeBox("crate", {-0.9f, 0.1f, 12}, 400, {1, 0.2f, 1.5f});
  Truck t = MakeTruck({0, 0, 0});
  StepFor(w, 0.5f);
  t.Drive(1500);
  auto& physics = w.Get<engine::Physics>();
  int grounded = 0, airborne = 0, onCrate = 0;
  for (int step = 0; step < 300; ++step) {
    w.Step(0.02);
    for (WheelCollider* wheel : t.wheels) {
      // The last substep's ray, cast again the plain way (the truck's own layer left out).
      const engine::WheelState& st = wheel->sim();
      const Vector3 up = st.worldMountRot * Vector3::up();
      const float r = wheel->radius, length = wheel->suspensionDistance + 2 * r;
      engine::RaycastHit plain;
      const std::uint32_t mask =
          physics.CollisionMaskOf(engine::layers::Vehicle) & ~(1u << engine::layers::Vehicle);
      const bool found = physics.Cast(st.worldMount + up * r, -up, length, mask, plain);
      WheelHit hit;
      ASSERT_EQ(wheel->GetGroundHit(hit), found) << "step " << step;
      if (!found) {
        ++airborne;
        continue;
      }
      ++grounded;
      EXPECT_EQ(hit.collider, plain.collider) << "step " << step;
      // The crate moved on after the wheels' last substep; the rest stands still.
      if (hit.collider->attachedRigidbody() == crate) {
        ++onCrate;
        continue;
      }
      EXPECT_LT((hit.point - plain.point).magnitude(), 1e-5f) << "step " << step;
    }
  }
  EXPECT_GT(grounded, 100);
  EXPECT_GT(onCrate, 0);
  EXPECT_GT(airborne, 0);  // it left the road
}

// A wheel remembers its body between steps: moving it to another body, or giving its own object
// a body, must take effect at the next step.
TEST(WheelColliderScenario, WheelFollowsItsBodyAfterReparentingAndANewBody) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(100, 30, 0, 10), {0, 0, -50});
  Truck a = MakeTruck({-6, 0, 0}, Quaternion::identity(), 700, "A");
  Truck b = MakeTruck({6, 0, 0}, Quaternion::identity(), 700, "B");
  StepFor(w, 0.2f);
  WheelCollider* wheel = a.wheels[0];
  ASSERT_EQ(wheel->attachedRigidbody(), a.body);
  wheel->transform().SetParent(&b.root->transform(), false);
  w.Step(0.02);
  EXPECT_EQ(wheel->attachedRigidbody(), b.body);
  auto* own = wheel->gameObject().AddComponent<engine::Rigidbody>();
  w.Step(0.02);
  EXPECT_EQ(wheel->attachedRigidbody(), own);
}

TEST(WheelColliderScenario, WorldPoseFollowsSuspensionTravelSteeringAndRolling) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(200, 12, 0, 20), {0, 0, -20});
  Truck t = MakeTruck({0, 0, 0});
  StepFor(w, 2);
  Vector3 pos;
  Quaternion rot;
  t.wheels[0]->GetWorldPose(pos, rot);
  EXPECT_NEAR(pos.y, 0.5f, 0.02f);  // resting on its radius
  EXPECT_NEAR(pos.x, -0.9f, 0.01f);
  t.Steer(30);
  w.Step(0.02);
  t.wheels[0]->GetWorldPose(pos, rot);
  Vector3 f = rot * Vector3::forward();
  EXPECT_NEAR(std::atan2(f.x, f.z) * engine::math::Mathf::Rad2Deg, 30, 1);
  t.Steer(0);
  t.Drive(300);
  StepFor(w, 0.5f);
  t.wheels[2]->GetWorldPose(pos, rot);
  EXPECT_GT(Quaternion::Angle(rot, t.root->transform().rotation()), 1);  // rolled

  t.root->transform().SetPosition({0, 30, 0});
  w.Step(0.02);
  t.wheels[0]->GetWorldPose(pos, rot);
  EXPECT_NEAR(pos.y - t.root->transform().position().y, 0.65f - 0.3f, 0.02f);  // fully extended
}

TEST(WheelColliderScenario, NonPositiveRadiusIsClampedAndReported) {
  int errors = 0;
  int token = engine::Log::AddSink(
      [&](engine::Log::Level l, const std::string&) { errors += l == engine::Log::Level::Error; });
  {
    engine::World w;
    MakeRoad(engine::RoadMesh::Straight(100, 12, 0, 10), {0, 0, -50});
    Truck t = MakeTruck({0, 0, 0});
    t.wheels[0]->radius = -1;
    StepFor(w, 1);
    EXPECT_TRUE(std::isfinite(t.root->transform().position().y));
  }
  engine::Log::RemoveSink(token);
  EXPECT_GE(errors, 1);
}

}  // namespace

/*
 * Drives a truck through camera trigger zones and checks where the cameras end up aiming. A zone
 * hands its negated forward direction to the follow camera as the new offset and sets whether the
 * truck's roll is levelled. The CameraZones fixture builds the road, truck, zones and follow
 * camera and starts the run; CameraRig extends it with a separate camera that sits on an anchor
 * and turns a pivot toward the truck. The preset test needs no road and works on a lone zone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/camera/camera_move.h"
#include "game/camera/camera_trigger.h"
#include "game/camera/smooth_follow.h"
#include "game/run/game_manager.h"
#include "game/vehicle/vehicle.h"
#include "tests/game/vehicle/vehicle_fixture.h"

using engine::math::Quaternion;
using engine::math::Vector3;
using game::CameraMove;
using game::CameraTrigger;
using game::SmoothFollow;
using game::Vehicle;
using nlohmann::json;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A camera zone across the test road at z, facing along `yaw` (degrees), with extra fields.
json Zone(const std::string& name, float z, float yaw, json fields = json::object()) {
  // The extra fields are merged over the base entry, so a zone without any keeps the component's
  // defaults.
  json trigger = {{"type", "CameraTrigger"}};
  trigger.update(fields);
  // The rotation turns the box as well. At yaw 0 it is 14 m wide across the road and 3 m deep; at
  // 90 or -90 the long side lies along the road, so "level off" at z 100 reaches from 93 to 107.
  return {{"name", name},
          {"transform", {{"position", {0, 2, z}}, {"rotation", {0, yaw, 0}}}},
          {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {14, 8, 3}}}, trigger}}};
}

// Truck0 on a flat road with three camera zones, a follow camera behind it, the run begun.
class CameraZones : public ::testing::Test {
 protected:
  // The level has to be registered before it is loaded, and the follow camera exists before the
  // run begins. The short drive at the end lets everything start up before a test moves the truck.
  void SetUp() override {
    json zones =
        json::array({Zone("ahead", 60, 0, {{"offsetSpeed", 3}, {"cameraDamp", 4}, {"distanceFactor", 1.5}}),
                     Zone("level off", 100, 90, {{"disableSpiritLevel", true}}), Zone("level on", 140, -90)});
    engine::SceneManager::RegisterScene("L", vehicletest::RoadLevel(300, 0, 0, 0, zones));
    vehicletest::RegisterGame("L");
    d = vehicletest::Load(w, "Truck0");
    // A fatal failure in SetUp keeps the test body from running, so tests can use the truck
    // without checking it again.
    ASSERT_NE(d.vehicle, nullptr);
    follow = engine::GameObject::Create("Main Camera")->AddComponent<SmoothFollow>();
    follow->target = d.truck;
    vehicletest::Begin();
    vehicletest::RunFor(w, 0.2f);
  }
  // Finds a zone by the name of its object and returns null if there is none.
  CameraTrigger* At(const char* name) {
    for (auto* t : engine::FindObjectsOfType<CameraTrigger>())
      if (t->gameObject().name == name) return t;
    return nullptr;
  }
  engine::World w;
  vehicletest::Drive d;
  SmoothFollow* follow = nullptr;
};

TEST_F(CameraZones, TheTruckEnteringAZoneReAimsTheCameraAlongItsNegatedForward) {
  vehicletest::HopTo(w, d, 62);
  vehicletest::RunFor(w, 0.1f);
  ASSERT_TRUE(At("ahead")->triggered);
  ExpectNear(follow->offsetTarget, {0, 0, -1});  // facing +z: the camera goes behind the truck
  EXPECT_FLOAT_EQ(follow->offsetSpeed, 3);
  EXPECT_TRUE(Vehicle::shared.SpiritLevel);

  vehicletest::HopTo(w, d, 102);
  vehicletest::RunFor(w, 0.1f);
  ExpectNear(follow->offsetTarget, {-1, 0, 0});  // facing +x: the camera sits on the left
  EXPECT_FALSE(Vehicle::shared.SpiritLevel) << "this zone turns the roll levelling off";

  // This zone sets no extra fields, yet roll levelling comes back on: each zone writes the flag
  // when it fires instead of leaving the previous value.
  vehicletest::HopTo(w, d, 142);
  vehicletest::RunFor(w, 0.1f);
  ExpectNear(follow->offsetTarget, {1, 0, 0});
  EXPECT_TRUE(Vehicle::shared.SpiritLevel) << "a later zone without the flag turns it on again";
}

TEST_F(CameraZones, EachZoneFiresOncePerSceneAndOnlyForTheTruck) {
  CameraTrigger* ahead = At("ahead");
  engine::GameObject* car = engine::GameObject::Create("car");
  car->SetLayer(engine::LayerMask::NameToLayer("Traffic"));
  // Calls the handler directly, so no traffic car has to be driven through the zone. The rejected
  // entry must not use the zone up either, as the truck still has to trigger it below.
  ahead->BodyEntered(*car);
  EXPECT_FALSE(ahead->triggered) << "traffic does not move the camera";

  vehicletest::HopTo(w, d, 62);
  vehicletest::RunFor(w, 0.1f);
  ASSERT_TRUE(ahead->triggered);
  // Back through the zone after another camera change: the first zone stays spent.
  follow->SetOffset({0, 1, 0}, 0.5f);
  vehicletest::HopTo(w, d, 40);
  vehicletest::HopTo(w, d, 62);
  vehicletest::RunFor(w, 0.1f);
  ExpectNear(follow->offsetTarget, {0, 1, 0});
}

TEST(CameraTriggerPresets, EditingOperationsTurnTheZoneToFaceAwayFromTheirPreset) {
  engine::World w;
  auto* t = engine::GameObject::Create("zone")->AddComponent<CameraTrigger>();
  struct Case {
    const char* name;
    void (CameraTrigger::*op)();
    Vector3 CameraTrigger::*preset;
  };
  // Pairs each operation with the preset it applies, as member pointers, so one loop covers them
  // all. A new preset needs its own row here.
  const std::vector<Case> cases{
      {"SetOffset", &CameraTrigger::SetOffset, &CameraTrigger::offset1},
      {"ToFwdLeft", &CameraTrigger::ToFwdLeft, &CameraTrigger::toFwdLeft},
      {"ToFwdRight", &CameraTrigger::ToFwdRight, &CameraTrigger::toFwdRight},
      {"ToLeft", &CameraTrigger::ToLeft, &CameraTrigger::toLeft},
      {"ToRight", &CameraTrigger::ToRight, &CameraTrigger::toRight},
      {"To60Left", &CameraTrigger::To60Left, &CameraTrigger::to60Left},
      {"To60Right", &CameraTrigger::To60Right, &CameraTrigger::to60Right},
      {"ToForward5Left", &CameraTrigger::ToForward5Left, &CameraTrigger::toForward5Left},
  };
  for (const Case& c : cases) {
    // The same zone is reused for all rows, so an operation has to set the rotation outright; one
    // that added to the previous row's turn would miss its preset.
    SCOPED_TRACE(c.name);
    (t->*c.op)();
    ExpectNear(CameraTrigger::OffsetFor(t->transform().forward()), (t->*c.preset).normalized());
  }
  // The normalized field holds the direction the zone faces, which is the opposite of the preset
  // offset.
  t->ToFwdLeft();
  ExpectNear(t->normalized, (-t->toFwdLeft).normalized());
  t->transform().SetRotation(Quaternion::Euler(0, 30, 0));
  // Works the other way round and takes the preset from the current rotation. At 30 degrees
  // forward is (0.5, 0, 0.866), so the stored offset becomes (-0.5, 0, -0.866).
  t->SetParam();
  ExpectNear(t->toForward5Left, -(Quaternion::Euler(0, 30, 0) * Vector3::forward()));
}

// A rig anchored 20 m to the side of the road start, looking at the truck.
class CameraRig : public CameraZones {
 protected:
  void MakeRig() {
    anchor = engine::GameObject::Create("anchor");
    anchor->transform().SetPosition({20, 5, 30});
    engine::GameObject* root = engine::GameObject::Create("rig");
    root->SetActive(false);  // fields first, as a scene file sets them before Awake
    pivot = engine::GameObject::Create("pivot");
    pivot->transform().SetParent(&root->transform(), false);
    rig = root->AddComponent<CameraMove>();
    rig->target = anchor;
    // Its length is 5 (a 3-4-5 triangle), which makes the minimum distance 0.6 * 5 = 3.
    rig->offset = {0, 3, -4};
    rig->rotateTran = pivot;
    root->SetActive(true);
  }
  // Gives the expected line of sight from the rig: to a point kAimAhead in front of the truck
  // during the run, or to the truck itself after a win. It is not normalised, so callers that
  // compare directions do that themselves.
  Vector3 Aim(bool ahead) {
    const engine::Transform& t = d.truck->transform();
    return (ahead ? t.position() + t.forward() * CameraMove::kAimAhead : t.position()) -
           rig->transform().position();
  }
  engine::GameObject* anchor = nullptr;
  engine::GameObject* pivot = nullptr;
  CameraMove* rig = nullptr;
};

TEST_F(CameraRig, StartsNearItsAnchorThenSitsOnItAndRefreshesItsAimEveryTwoSeconds) {
  MakeRig();
  EXPECT_FLOAT_EQ(rig->minDist(), 3.0f) << "0.6 of the offset's length";
  w.Step(1.0 / 60);
  ASSERT_EQ(CameraMove::Instance(), rig);
  // Start placed it minDist along the offset; the first late update moves it onto the anchor.
  ExpectNear(rig->transform().position(), anchor->transform().position());

  // The delay counts down from one second, so a single frame leaves it just above 0.9.
  const float firstDelay = rig->delay();
  EXPECT_GT(firstDelay, 0.9f);
  const Vector3 before = rig->targetLook;
  vehicletest::HopTo(w, d, 50);
  vehicletest::RunFor(w, 1.0f);
  // The delay started below 1 and could only have shrunk, so a value above 1 proves that a refresh
  // happened and set it to two seconds.
  EXPECT_GT(rig->delay(), 1.0f) << "the first refresh comes a second after creation, then every two";
  // The aim is a snapshot from the moment of the refresh, hence the wide tolerance of 1.
  ExpectNear(rig->targetLook, Aim(true), 1.0f);
  EXPECT_GT(Vector3::Distance(before, rig->targetLook), 5);
  // The pivot turns toward the smoothed aim.
  const Vector3 look = pivot->transform().forward();
  // Compares with the smoothed targetLook2, not with targetLook, which jumps at each refresh.
  ExpectNear(look, rig->targetLook2.normalized(), 1e-2f);
}

TEST_F(CameraRig, AfterAWinItEasesTowardTheTruckItself) {
  MakeRig();
  // Lets the rig start up and take its normal aim first, so the win has something to change.
  vehicletest::RunFor(w, 0.1f);
  d.body->SetIsKinematic(true);  // held still, so the eased aim can settle on it
  game::GameManager::shared.GameWin = true;
  vehicletest::RunFor(w, 6.0f);
  // Both sides are normalised, so only the direction has to match, not the distance.
  ExpectNear(rig->targetLook2.normalized(), Aim(false).normalized(), 0.05f);
}

}  // namespace

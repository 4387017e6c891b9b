// The truck's measurements, coins, fuel and the end conditions that lose a run.
#include "game/vehicle/vehicle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/resources.h"
#include "engine/physics/joint.h"
#include "game/progression/upgrades.h"
#include "game/run/finish.h"
#include "game/run/game_manager.h"
#include "game/run/level.h"
#include "game/run/tutorial.h"
#include "tests/game/vehicle/vehicle_fixture.h"

namespace game {
struct VehicleInspector {
  static int flyingCombo(const Vehicle& v) { return v.flyingCombo; }
};
}  // namespace game

namespace {

using namespace vehicletest;
using game::GameManager;
using game::Upgrades;
using game::Vehicle;

class VehicleRun : public ::testing::Test {
 protected:
  // A flat 400 m road; the run starts and the truck settles for half a second.
  void StartRun(const std::string& truck = "Truck0", json level = RoadLevel(400, 0, 0, 0)) {
    engine::SceneManager::RegisterScene("L", level);
    RegisterGame("L");
    d = Load(w, truck);
    ASSERT_NE(d.vehicle, nullptr);
    Begin();
    RunFor(w, 0.5f);
  }
  engine::World w;
  Drive d;
};

// Truck0 on a flat 400 m road, the run begun and half a second driven.
Drive DriveOnFlatRoad(engine::World& w) {
  engine::SceneManager::RegisterScene("L", RoadLevel(400, 0, 0, 0));
  RegisterGame("L");
  Drive d = Load(w, "Truck0");
  Begin();
  RunFor(w, 0.5f);
  return d;
}

TEST(VehicleFlyingCoins, PaymentsGrowWithTheComboAndTripleWithTheFullCoinUpgrade) {
  struct Case {
    int k;
    float moreCoins, coins;
  };
  for (Case c : {Case{1, 0, 100}, Case{2, 0, 200}, Case{10, 0, 1000}, Case{1, 1, 300}, Case{10, 1, 3000},
                 Case{3, 0.5f, 600}, Case{1, 0.33f, 160}}) {
    EXPECT_FLOAT_EQ(Vehicle::FlyingCoins(c.k, c.moreCoins), c.coins) << c.k << " " << c.moreCoins;
  }
}

TEST_F(VehicleRun, AFlightPaysOnlyAfterThreeSecondsOfRunAndAtMostTenTimes) {
  StartRun();
  Teleport(d, {0, 150, 0});  // a long fall, with the road still below for the road check
  RunFor(w, 2.0f);           // 2.5 s into the run: in the air, but too early to pay
  EXPECT_LT(Vehicle::shared.groundedNormalized, 0.1f);
  EXPECT_EQ(game::VehicleInspector::flyingCombo(*d.vehicle), 0);
  RunFor(w, 3.6f);  // 3 s more in the air pays ten steps, then stops
  EXPECT_EQ(game::VehicleInspector::flyingCombo(*d.vehicle), 10);
  RunFor(w, 4, [&] { return Vehicle::shared.groundedNormalized >= 0.1f; });
  RunFor(w, 0.1f);
  EXPECT_EQ(game::VehicleInspector::flyingCombo(*d.vehicle), 0) << "touching down resets the combo";
}

// Air time pays only above the road: a truck flung beside it or falling below it is not jumping.
TEST(VehicleFlyingCoins, OnlyAirAboveTheRoadCounts) {
  struct Case {
    const char* what;
    Vector3 jump;
    bool counts;
  };
  for (Case c : {Case{"above the road", {0, 150, 0}, true}, Case{"beside the road", {7, 150, 0}, false},
                 Case{"below the road", {0, -20, 0}, false}}) {
    SCOPED_TRACE(c.what);
    engine::World w;
    Drive d = DriveOnFlatRoad(w);
    RunFor(w, 2.6f);  // past the first three seconds of the run
    Teleport(d, c.jump);
    RunFor(w, 1.0f, Lost);
    EXPECT_EQ(game::VehicleInspector::flyingCombo(*d.vehicle) > 0, c.counts);
  }
}

// A run's air coins never pass what driving its whole road pays (a 150 m fall would pay 5,500).
TEST(VehicleFlyingCoins, ARunsAirCoinsStopAtTheRoadsCoins) {
  struct Case {
    int k;
    float paid, cap, coins;
  };
  for (Case c : {Case{1, 0, 1400, 100}, Case{5, 1000, 1400, 400}, Case{6, 1400, 1400, 0},
                 Case{10, 0, 5000, 1000}, Case{3, 2000, 1400, 0}}) {
    EXPECT_FLOAT_EQ(Vehicle::FlyingPayment(c.k, 0, c.paid, c.cap), c.coins) << c.k << " " << c.paid;
  }
}

TEST_F(VehicleRun, DistanceOnTheRoadPaysCoinsAndCountsAndFarFromItLoses) {
  struct Case {
    Vector3 jump;
    float coins, distance;
    bool lose;
    game::LoseReason reason = game::LoseReason::None;
  };
  // 10 m along the road pays 2 coins a metre (no upgrade); 6 m beside it nothing; beyond 50 m
  // (off the road), or between 5 and 50 m and far below the lowest road point (fell), the run is
  // lost.
  for (Case c : {Case{{0, 0, 10}, 20, 10, false}, Case{{6, 0, 10}, 0, 0, false},
                 Case{{49, 0, 0}, 0, 0, false}, Case{{51, 0, 0}, 0, 0, true, game::LoseReason::OffRoad},
                 Case{{20, -51, 0}, 0, 0, true, game::LoseReason::Fell}}) {
    SCOPED_TRACE(c.jump.x);
    engine::World w;
    Drive d = DriveOnFlatRoad(w);
    ASSERT_FLOAT_EQ(Upgrades::shared.calculateMoreCoins, 2);
    const float coins0 = Upgrades::shared.LevelCoins, dist0 = Vehicle::shared.totalDistance;
    Teleport(d, c.jump);
    w.Step(1.0 / 60);
    EXPECT_NEAR(Upgrades::shared.LevelCoins - coins0, c.coins, 0.3f);
    EXPECT_NEAR(Vehicle::shared.totalDistance - dist0, c.distance, 0.15f);
    RunFor(w, 0.3f);
    EXPECT_EQ(Lost(), c.lose);
    EXPECT_EQ(game::RunEndReason::Get(), c.reason);
  }
}

TEST_F(VehicleRun, HoldingBurnsAUnitASecondAndStopsAtEmpty) {
  StartRun();
  struct Case {
    float fuel, after;
    bool force;
  };
  // The stored tank never goes below empty, however long the player holds on.
  for (Case c : {Case{13, 10, true}, Case{1, 0, false}}) {
    Upgrades::SetCurrentFuel(c.fuel);
    Hold(w, true);
    RunFor(w, 3);
    Hold(w, false);
    EXPECT_NEAR(Upgrades::CurrentFuel(), c.after, 0.02f);
    EXPECT_EQ(Vehicle::shared.ApplyForce, c.force);
    if (Lost()) break;  // the empty tank may end the run as soon as it rolls back
  }
  RunFor(w, 0.1f);
  EXPECT_FALSE(Vehicle::shared.ApplyForce) << "releasing cuts the throttle";
}

TEST_F(VehicleRun, EmptyTankLosesAfterThreeSecondsStanding) {
  StartRun();
  RunFor(w, 1.5f);  // settled: a resting truck does not roll back
  Vehicle::shared.totalDistance = 71;
  Upgrades::SetCurrentFuel(0);
  const float t = RunFor(w, 5, Lost);
  EXPECT_TRUE(Lost());
  EXPECT_GT(t, 2.9f);
  EXPECT_LT(t, 3.3f);
  EXPECT_EQ(game::RunEndReason::Get(), game::LoseReason::OutOfFuel);
}

TEST_F(VehicleRun, RollingBackWithAnEmptyTankLosesUnlessATriggerBlocksIt) {
  for (bool blocked : {false, true}) {
    SCOPED_TRACE(blocked);
    engine::World w;
    Drive d = DriveOnFlatRoad(w);
    Upgrades::SetCurrentFuel(0);
    Vehicle::shared.BlockStateVelocityBack = blocked;
    d.body->SetVelocity({0, 0, -4});
    RunFor(w, 0.1f);
    EXPECT_EQ(Lost(), !blocked);
  }
}

TEST(VehicleChecks, SlowAndGroundChecksWaitForSeventyMetresAndSkipTheTutorial) {
  struct Case {
    const char* road;
    float distance;
    bool tutorial;
    bool lose;
  };
  // Standing still with fuel left: the slow check loses after 4 s; EndGame under the wheels
  // loses at the next ground check.
  for (Case c : {Case{"Road", 71, false, true}, Case{"Road", 50, false, false}, Case{"Road", 71, true, false},
                 Case{"EndGame", 71, false, true}}) {
    SCOPED_TRACE(std::string(c.road) + " " + std::to_string(c.distance) + (c.tutorial ? " tutorial" : ""));
    engine::World w;
    if (c.tutorial) game::Tutorial::SetCurrStep(game::TutorialSteps::SecondDrive);
    engine::SceneManager::RegisterScene("L", RoadLevel(400, 0, 0, 0, json::array(), c.road));
    RegisterGame("L");
    ASSERT_NE(Load(w, "Truck0").vehicle, nullptr);
    Begin();
    Vehicle::shared.totalDistance = c.distance;
    const float t = RunFor(w, c.road == std::string("EndGame") ? 2.0f : 5.0f, Lost);  // checks 1.5 s apart
    EXPECT_EQ(Lost(), c.lose) << t;
    if (c.lose && c.road == std::string("Road")) {
      EXPECT_GT(t, 4);  // after the landing from the start height
      EXPECT_LT(t, 4.5f);
    }
  }
}

TEST_F(VehicleRun, FourMissedRoadChecksLoseUnlessThePlayerPresses) {
  for (bool pressing : {true, false}) {
    SCOPED_TRACE(pressing);
    engine::World w;
    Drive d = DriveOnFlatRoad(w);
    d.vehicle->PauseVehicle(true);  // hangs in the air beside the road
    Teleport(d, {40, 0, 0});
    Hold(w, pressing);
    const float t = RunFor(w, 6, Lost);
    EXPECT_EQ(Lost(), !pressing);
    if (!pressing) {
      EXPECT_GT(t, 2.9f);
      EXPECT_LT(t, 4.1f);
      EXPECT_EQ(game::RunEndReason::Get(), game::LoseReason::OffRoad);
    }
  }
}

TEST_F(VehicleRun, NoProgressLosesAfterAWindowAndSixSecondsAndARefillStartsAfresh) {
  StartRun();
  Upgrades::SetCurrentFuel(100);
  Vehicle::shared.totalDistance = 71;
  d.vehicle->PauseVehicle(true);
  Hold(w, true);  // keeps the slow check quiet
  RunFor(w, 8);
  EXPECT_FALSE(Lost());
  d.vehicle->Refill();
  EXPECT_FLOAT_EQ(Vehicle::shared.distance5sec, 100);
  const float t = RunFor(w, 15, Lost);
  EXPECT_TRUE(Lost());
  EXPECT_GT(t, 10.9f) << "a full 5 s window, then 6 s below 10 m";
  EXPECT_LT(t, 11.2f);
  EXPECT_EQ(game::RunEndReason::Get(), game::LoseReason::Stalled) << "fuel left: a stall";
}

TEST_F(VehicleRun, FreezingHoldsTheTruckAndReleasingGivesItsSpeedBack) {
  StartRun();
  Hold(w, true);
  RunFor(w, 1.5f);
  const Vector3 v = d.body->velocity();
  ASSERT_GT(v.z, 5);
  d.vehicle->PauseVehicle(true);
  Hold(w, false);
  RunFor(w, 0.1f);
  const Vector3 at = d.truck->transform().position();
  RunFor(w, 1);
  EXPECT_LT(d.body->velocity().magnitude(), 0.1f);
  EXPECT_LT((d.truck->transform().position() - at).magnitude(), 0.1f);
  d.vehicle->PauseVehicle(false);
  EXPECT_NEAR((d.body->velocity() - v).magnitude(), 0, 1e-3f);
}

// Minimal rigs for the three trailer set-ups: the body alone, a trailer body with a second-trailer
// template, and a trailer body with the two trailer models.
json Rig(const std::string& kind) {
  json vehicle = {{"type", "Vehicle"}, {"rigid", "Rig"}};
  json children = json::array();
  auto trailer = [](const std::string& name, const char* connected) {
    json joint = {{"type", "Joint"}, {"anchor", {0, 0.8, 3}}};
    if (connected) joint["connectedBody"] = connected;
    return json{{"name", name},
                {"layer", "Trailer"},
                {"transform", {{"position", {0, 0, -5.4}}}},
                {"components",
                 {{{"type", "Rigidbody"}, {"mass", 300}},
                  {{"type", "BoxCollider"}, {"center", {0, 1.2, 0}}},
                  joint}}};
  };
  if (kind != "body") {
    children.push_back(trailer("Trailer", "Rig"));
    vehicle["trail"] = "Rig/Trailer";
  }
  if (kind == "template") vehicle["trailer2Prefab"] = "Test/Trailer2";
  if (kind == "models") {
    children.push_back({{"name", "V1"}});
    children.push_back({{"name", "V2"}});
    vehicle["trailerV1"] = "Rig/V1";
    vehicle["trailerV2"] = "Rig/V2";
  }
  engine::Resources::Register("Test/Trailer2", trailer("Trailer2", nullptr));
  return {
      {"name", "Rig"},
      {"layer", "Vehicle"},
      {"components",
       {{{"type", "Rigidbody"}, {"mass", 700}}, {{"type", "BoxCollider"}, {"center", {0, 1.2, 0}}}, vehicle}},
      {"children", children}};
}

TEST(VehicleTrailers, NextStageMassesFollowTheRigSetUp) {
  struct Case {
    const char* kind;
    bool nextStage;
    float body, trailer, trailer2;
  };
  for (Case c :
       {Case{"body", false, 700, 0, 0}, Case{"body", true, 1690, 0, 0}, Case{"template", true, 910, 390, 390},
        Case{"models", true, 1183, 507, 0}, Case{"models", false, 700, 300, 0}}) {
    SCOPED_TRACE(std::string(c.kind) + (c.nextStage ? " next stage" : ""));
    engine::World w;
    engine::SceneManager::RegisterScene("L", RoadLevel(400, 0, 0, 0));
    RegisterGame("L");
    if (c.nextStage) Upgrades::SetLevel(1);  // one record in the catalogue: past its end
    engine::Resources::Register("Test/Rig", Rig(c.kind));
    engine::SceneManager::LoadScene("Game", engine::LoadSceneMode::Single);
    w.Step(1.0 / 60);
    engine::GameObject* rig = engine::Instantiate(engine::TemplateRef{"Test/Rig"});
    w.Step(1.0 / 60);
    auto* v = rig->GetComponent<Vehicle>();
    EXPECT_FLOAT_EQ(v->rigid->mass, c.body);
    if (c.trailer > 0) {
      EXPECT_FLOAT_EQ(v->trail->mass, c.trailer);
    }
    if (c.trailer2 > 0) {
      ASSERT_TRUE(v->trail2);
      EXPECT_FLOAT_EQ(v->trail2->mass, c.trailer2);
      EXPECT_FALSE(v->trail2->isKinematic());
      EXPECT_EQ(v->trail2->GetComponent<engine::Joint>()->connectedBody.get(), v->trail.get());
    } else {
      EXPECT_FALSE(v->trail2);
    }
    if (std::string(c.kind) == "models") {
      EXPECT_EQ(v->trailerV1->activeSelf(), !c.nextStage);
      EXPECT_EQ(v->trailerV2->activeSelf(), c.nextStage);
    }
    EXPECT_TRUE(v->rigid->isKinematic()) << "frozen until the run starts";
  }
}

TEST(VehicleTutorial, FirstDriveBurnsFasterNearTheFinishEmptiesAtItAndLosesTwoSecondsAfter) {
  engine::World w;
  game::Tutorial::SetCurrStep(game::TutorialSteps::FirstDrive);
  Drive d = DriveOnFlatRoad(w);
  d.vehicle->PauseVehicle(true);  // stays where it is put
  const float finishZ = game::Finish::Ins()->FinishPosition().z;
  auto burnAt = [&](float fromFinish) {
    HopTo(w, d, finishZ - fromFinish);
    EXPECT_FALSE(Lost());
    Upgrades::SetCurrentFuel(5);
    Hold(w, true);
    RunFor(w, 1);
    Hold(w, false);
    w.Step(1.0 / 60);
    return 5 - Upgrades::CurrentFuel();
  };
  EXPECT_NEAR(burnAt(100), 1, 0.03f);
  EXPECT_NEAR(burnAt(45), 2, 0.05f);
  EXPECT_NEAR(burnAt(30), 5, 1e-4f) << "empty within 35 m";
  const float t = RunFor(w, 4, Lost);
  EXPECT_TRUE(Lost());
  EXPECT_LT(t, 2.1f);
}

TEST_F(VehicleRun, AirLevellingTurnsTheNoseLevelOnlyWhenSwitchedOn) {
  for (bool flatt : {false, true}) {
    SCOPED_TRACE(flatt);
    engine::World w;
    Drive d = DriveOnFlatRoad(w);
    d.vehicle->flatt = flatt;
    Teleport(d, {0, 100, 0});
    d.truck->transform().SetRotation(engine::math::Quaternion::Euler(-30, 0, 0));
    d.body->SetAngularVelocity({0, 0, 0});
    RunFor(w, 1.5f);
    const float pitch = std::asin(d.truck->transform().forward().y) * 57.2958f;
    if (flatt) {
      EXPECT_LT(pitch, 1);
    } else {
      EXPECT_GT(pitch, 25);
    }
  }
}

}  // namespace

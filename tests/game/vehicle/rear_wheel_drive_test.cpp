// The drive controller: road progress, torque rules, the start push, the roll-out after a win
// and the stop after a loss; and the truck's tuning on real and test roads.
#include "game/vehicle/rear_wheel_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/progression/upgrades.h"
#include "game/run/finish.h"
#include "game/run/game_manager.h"
#include "game/run/level.h"
#include "game/run/tutorial.h"
#include "tests/game/vehicle/vehicle_fixture.h"

namespace {

using namespace vehicletest;
using game::GameManager;
using game::RearWheelDrive;
using game::Upgrades;
using game::Vehicle;

struct RunSetup {
  json level = RoadLevel(400, 0, 0, 0);
  std::string truck = "Truck0";
  int engineLevel = 0;
  bool nextStage = false;
};

class DriveRun : public ::testing::Test {
 protected:
  void StartRun(const RunSetup& s = {}) {
    engine::SceneManager::RegisterScene("L", s.level);
    RegisterGame("L");
    Upgrades::SetEngineLevel(s.engineLevel);
    if (s.nextStage) Upgrades::SetLevel(1);  // past the one-record catalogue
    d = Load(w, s.truck);
    ASSERT_NE(d.vehicle, nullptr);
    Begin();
  }
  // One fixed step with the given inputs of the torque rules; returns the torque it applied.
  float StepTorque(bool force, float angleX, float speed, float engineFactor) {
    Upgrades::shared.calculateTorque = 1000;
    Vehicle::shared.ApplyForce = force;
    Vehicle::shared.angleX = angleX;
    Vehicle::shared.speed = speed;
    GameManager::shared.engineLevelFactor = engineFactor;
    w.Step(0.02);
    return d.drive->currentTorque();
  }
  float ToTarget() const {
    const Vector3 a = d.truck->transform().position();
    const Vector3 b = game::Finish::Ins()->target->transform().position();
    return std::hypot(a.x - b.x, a.z - b.z);
  }
  engine::World w;
  Drive d;
};

TEST_F(DriveRun, SlopeHelpAndHoldingTorqueFollowTheTiltAndTheEngine) {
  StartRun();
  RunFor(w, 0.5f);
  d.vehicle->startPosition = {0, 0, -1000};  // out of the start push
  const float minTorque = Upgrades::MinTorque();
  // Released on a climb the hold is a brake on the standing truck, never a drive; a dry tank
  // holds nothing.
  struct Case {
    bool force;
    float angleX, speed, factor, torque, brake, fuel = 10, climb = 0;  // climb: m/s along the nose
  };
  for (Case c :
       {Case{true, -45, 10, 0, 2500, 0}, Case{true, -60, 10, 0, 2500, 0}, Case{true, -45, 10, 1, 1500, 0},
        Case{true, -22.5f, 10, 0, 1750, 0}, Case{true, 0, 10, 0, 1000, 0}, Case{true, 10, 10, 0, 1000, 0},
        Case{false, -30, 10, 0, 0, minTorque * 2}, Case{false, -30, 40, 0, 0, 0}, Case{false, 0, 10, 0, 0, 0},
        Case{false, 10, 10, 0, 0, 0}, Case{false, -30, 10, 0, 0, 0, 0},
        Case{false, -30, 10, 0, 0, 0, 10, 2}}) {
    Upgrades::SetCurrentFuel(c.fuel);
    d.body->SetVelocity(d.truck->transform().forward() * c.climb);
    EXPECT_NEAR(StepTorque(c.force, c.angleX, c.speed, c.factor), c.torque, 0.5f)
        << c.force << " " << c.angleX << " " << c.speed << " " << c.factor;
    EXPECT_NEAR(d.drive->currentBrake(), c.brake, 0.5f)
        << c.force << " " << c.angleX << " " << c.speed << " " << c.fuel;
  }
}

TEST_F(DriveRun, StartPushGivesFourThousandUntilTenMetresAndMovesTheTruckOffTheLine) {
  StartRun();
  RunFor(w, 0.3f);
  Hold(w, true);
  RunFor(w, 0.1f);
  EXPECT_FLOAT_EQ(d.drive->currentTorque(), 4000);
  const Vector3 start = d.vehicle->startPosition;
  RunFor(w, 3, [&] { return Vector3::Distance(d.truck->transform().position(), start) >= 10.5f; });
  EXPECT_GE(Vector3::Distance(d.truck->transform().position(), start), 10.5f) << "off the line within 3 s";
  RunFor(w, 0.1f);
  EXPECT_LT(d.drive->currentTorque(), 2000) << "the upgrade torque takes over";
}

TEST_F(DriveRun, StartPushDoublesInTheNextStage) {
  RunSetup s;
  s.nextStage = true;
  StartRun(s);
  RunFor(w, 0.3f);
  Hold(w, true);
  RunFor(w, 0.1f);
  EXPECT_FLOAT_EQ(RearWheelDrive::shared.nextGameLoopTorqueMul, 2);
  EXPECT_FLOAT_EQ(d.drive->currentTorque(), 8000);

  // Replaying a first-pass level later in the same process gives the first-pass push again.
  Upgrades::SetLevel(0);
  d = Load(w, "Truck0");
  ASSERT_NE(d.vehicle, nullptr);
  Begin();
  RunFor(w, 0.3f);
  Hold(w, true);
  RunFor(w, 0.1f);
  EXPECT_FLOAT_EQ(RearWheelDrive::shared.nextGameLoopTorqueMul, 1);
  EXPECT_FLOAT_EQ(d.drive->currentTorque(), 4000);
}

TEST_F(DriveRun, OnlyWheelsAheadOfTheOriginSteerAndAWheelMovedAheadJoinsThem) {
  StartRun();
  auto ahead = [&](engine::WheelCollider* w) {
    return d.truck->transform().InverseTransformPoint(w->transform().position()).z > 0;
  };
  engine::WheelCollider* rear = nullptr;
  d.drive->ApplySteer(10);
  for (auto& w : d.drive->wheels) {
    EXPECT_EQ(w->steerAngle == 10, ahead(w.get()));
    if (!ahead(w.get())) rear = w.get();
  }
  ASSERT_NE(rear, nullptr);
  rear->steerAngle = 0;
  Vector3 p = rear->transform().localPosition();
  rear->transform().SetLocalPosition({p.x, p.y, -p.z});  // mirrored to the front
  ASSERT_TRUE(ahead(rear));
  d.drive->ApplySteer(20);
  EXPECT_EQ(rear->steerAngle, 20) << "moved ahead of the origin, it steers";
}

TEST_F(DriveRun, ProgressNeverGoesBackWhenTheTruckIsPushedBack) {
  StartRun();
  Hold(w, true);
  RunFor(w, 3);
  Hold(w, false);
  const float reached = RearWheelDrive::shared.progress;
  ASSERT_GT(reached, game::Level::Ins()->startP);
  Teleport(d, {0, 0, -20});
  RunFor(w, 0.5f);
  EXPECT_FLOAT_EQ(RearWheelDrive::shared.progress, reached);
}

TEST_F(DriveRun, ALostRunStopsTheTruckWhereItIs) {
  StartRun();
  Hold(w, true);
  RunFor(w, 3);
  ASSERT_GT(d.body->velocity().z, 5);
  GameManager::Ins()->GameOver(false);
  w.Step(0.02);
  const Vector3 v = d.body->velocity();
  EXPECT_LT(std::hypot(v.x, v.z), 0.5f);
  RunFor(w, 1);
  EXPECT_LT(std::hypot(d.body->velocity().x, d.body->velocity().z), 0.2f);
  EXPECT_FLOAT_EQ(d.drive->currentTorque(), 0);
}

TEST_F(DriveRun, AfterAWinTheTruckRollsOutAndStopsAtTheFinishTarget) {
  StartRun();
  Upgrades::SetCurrentFuel(100);
  Hold(w, true);
  RunFor(w, 60, [] { return GameManager::shared.GameWin; });
  ASSERT_TRUE(GameManager::shared.GameWin);
  Hold(w, false);
  w.Step(0.02);
  EXPECT_FLOAT_EQ(d.drive->currentTorque(), 800);
  RunFor(w, 8);
  const Vector3 v = d.body->velocity();
  EXPECT_LT(std::hypot(v.x, v.z), 0.05f);
  EXPECT_LT(ToTarget(), 6);
}

// Tuning: what a player with no upgrades meets.

// Truck0 on a test road, the run begun.
Drive StartOnRoad(engine::World& w, const json& level) {
  engine::SceneManager::RegisterScene("L", level);
  RegisterGame("L");
  Drive d = Load(w, "Truck0");
  Begin();
  return d;
}

TEST(DriveTuning, HoldingFromTheStartOfTheFirstLevelReachesTheFinishWithEveryTruck) {
  for (const char* truck : {"Truck0", "Truck1", "Truck2", "Truck3", "Truck1000"}) {
    SCOPED_TRACE(truck);
    engine::World w;
    RegisterGame("Level_001");
    Drive d = Load(w, truck);
    ASSERT_NE(d.vehicle, nullptr);
    Begin();
    // A tank for the whole road: a dry tank loses the run (see below), and the road is what is
    // tried here.
    Upgrades::SetCurrentFuel(100);
    Hold(w, true);
    RunFor(w, 90, [] { return GameManager::shared.GameWin || GameManager::shared.GameLose; });
    EXPECT_TRUE(GameManager::shared.GameWin) << RearWheelDrive::shared.progress;
    EXPECT_GT(d.truck->transform().up().y, 0.8f) << "on its wheels after the crests";
  }
}

TEST(DriveTuning, OnASteepHillAWeakEngineStallsAndAStrongOneClimbs) {
  struct Case {
    int engineLevel;
    bool climbs;
  };
  for (Case c : {Case{0, false}, Case{150, true}}) {
    SCOPED_TRACE(c.engineLevel);
    engine::World w;
    engine::SceneManager::RegisterScene("L", RoadLevel(40, 40, 60, 200));
    RegisterGame("L");
    Upgrades::SetEngineLevel(c.engineLevel);
    Drive d = Load(w, "Truck0");
    Begin();
    Upgrades::SetCurrentFuel(100);
    Hold(w, true);
    RunFor(w, 25);
    const float topZ = 40 + 30 * std::cos(40 * 0.01745f) + 60 * std::cos(40 * 0.01745f) + 30;
    EXPECT_EQ(d.truck->transform().position().z > topZ, c.climbs) << d.truck->transform().position().z;
  }
}

TEST(DriveTuning, ReleasingOnASlopeHoldsTheTruck) {
  engine::World w;
  Drive d = StartOnRoad(w, RoadLevel(40, 20, 200, 100));
  Upgrades::SetCurrentFuel(100);
  Hold(w, true);
  RunFor(w, 60, [&] { return d.truck->transform().position().y > 30; });
  ASSERT_GT(d.truck->transform().position().y, 30) << "on the slope";
  Hold(w, false);
  RunFor(w, 4, [&] { return Vehicle::shared.speed < 5; });  // the climb bleeds off the speed
  const Vector3 at = d.truck->transform().position();
  RunFor(w, 3);
  const float back = at.z - d.truck->transform().position().z;
  EXPECT_LT(back, 0.5f) << "rolled back";
  EXPECT_FALSE(GameManager::shared.GameLose);
}

// The shipped truck on a shipped level, released after three and a half seconds of throttle: it
// coasts over the first crests and stops at the foot of the long climb. With fuel left the hold
// keeps it there; dry, it rolls back and the run is lost at once. It never creeps up the hill.
TEST(DriveTuning, ReleasedOnARealClimbTheTruckNeverCreepsUphill) {
  for (bool dry : {false, true}) {
    SCOPED_TRACE(dry ? "dry" : "fuel left");
    engine::World w;
    RegisterGame("Level_010");
    Drive d = Load(w, "Truck0");
    ASSERT_NE(d.vehicle, nullptr);
    Begin();
    Upgrades::SetCurrentFuel(100);
    Hold(w, true);
    RunFor(w, 3);
    if (dry) Upgrades::SetCurrentFuel(0);
    RunFor(w, 0.5f);
    Hold(w, false);
    // Rest: below 1 km/h. From the first rest on, the truck may not gain road.
    float restZ = -1, topZ = 0, restFor = 0;
    RunFor(w, 30, [&] {
      const float z = d.truck->transform().position().z;
      if (restZ < 0 && Vehicle::shared.speed < 1) restZ = z;
      if (restZ >= 0) topZ = std::max(topZ, z);
      if (Lost()) return true;
      restFor = Vehicle::shared.speed < 1 ? restFor + 1.0f / 60 : 0;
      return !dry && restFor >= 2;  // standing still too long loses too; two seconds show the hold
    });
    ASSERT_GE(restZ, 0) << "came to rest";
    EXPECT_LT(Vehicle::shared.angleX, -1) << "on the climb: climbing reads a negative pitch";
    EXPECT_LT(topZ - restZ, 0.3f) << "crept up the hill";
    const float back = topZ - d.truck->transform().position().z;
    if (dry) {
      EXPECT_TRUE(Lost()) << "a dry truck on a climb rolls back";
      EXPECT_LT(back, 0.3f) << "the roll back ends the run as it starts";
    } else {
      EXPECT_FALSE(Lost());
      EXPECT_GE(restFor, 2);
      EXPECT_LT(back, 0.3f) << "rolled back";
    }
  }
}

// Running dry costs the run where the road is not downhill from there: the dead engine and the
// loaded tyres stop the truck well short of the finish.
TEST(DriveTuning, ADryTankStopsTheTruckShortOfTheFinish) {
  struct Case {
    const char* level;
    float fuel;
  };
  for (Case c : {Case{"Level_001", 13}, Case{"Level_008", 10}}) {
    SCOPED_TRACE(c.level);
    engine::World w;
    RegisterGame(c.level);
    Drive d = Load(w, "Truck0");
    ASSERT_NE(d.vehicle, nullptr);
    Begin();
    Upgrades::SetCurrentFuel(c.fuel);
    Hold(w, true);
    RunFor(w, 40, [] { return Upgrades::CurrentFuel() <= 0 || GameManager::shared.GameWin; });
    ASSERT_FALSE(GameManager::shared.GameWin);
    const float dryAt = RearWheelDrive::shared.progress;
    const Vector3 at = d.truck->transform().position();
    RunFor(w, 60, [] { return GameManager::shared.GameWin || GameManager::shared.GameLose; });
    EXPECT_TRUE(GameManager::shared.GameLose);
    const Vector3 end = d.truck->transform().position();
    EXPECT_LT(std::hypot(end.x - at.x, end.z - at.z), 200) << "coasted from progress " << dryAt;
    EXPECT_GE(Upgrades::CurrentFuel(), 0) << "the stored tank is never negative";
  }
}

// A wheel that lands deep in the road (the far lip of a jump made by a hair) steps up onto it; it
// does not fling the truck into the air.
TEST(DriveTuning, AWheelLandingDeepInTheRoadDoesNotLaunchTheTruck) {
  engine::World w;
  Drive d = StartOnRoad(w, RoadLevel(400, 0, 0, 0));
  RunFor(w, 1);
  Teleport(d, {0, -0.6f, 0});
  float up = 0, top = 0;
  RunFor(w, 1.5f, [&] {
    up = std::max(up, d.body->velocity().y);
    top = std::max(top, d.truck->transform().position().y);
    return false;
  });
  EXPECT_LT(up, 3.5f) << "m/s up out of the overlap";
  EXPECT_LT(top, 1) << "m above the road";
}

TEST(DriveTuning, AJumpLandsOnTheWheels) {
  engine::World w;
  Drive d = StartOnRoad(w, RoadLevel(400, 0, 0, 0));
  Hold(w, true);
  RunFor(w, 4);
  Teleport(d, {0, 4, 0});  // off a 4 m lip at speed
  RunFor(w, 0.3f);
  EXPECT_LT(Vehicle::shared.groundedNormalized, 0.1f);
  RunFor(w, 3);
  EXPECT_FLOAT_EQ(Vehicle::shared.groundedNormalized, 1);
  EXPECT_GT(d.truck->transform().up().y, 0.95f);
  EXPECT_LT(d.truck->transform().position().y, 1);
}

}  // namespace

namespace {

TEST(DriveTutorial, FirstDriveBoostsTheThrottleAndCutsItNearTheFinish) {
  engine::World w;
  game::Tutorial::SetCurrStep(game::TutorialSteps::FirstDrive);
  engine::SceneManager::RegisterScene("L", RoadLevel(400, 0, 0, 0));
  RegisterGame("L");
  Drive d = Load(w, "Truck0");
  Begin();
  RunFor(w, 0.5f);
  d.vehicle->startPosition = {0, 0, -1000};
  auto torqueAt = [&](float zFromFinish, bool force, float angleX) {
    HopTo(w, d, game::Finish::Ins()->FinishPosition().z - zFromFinish);
    EXPECT_FALSE(GameManager::shared.GameLose);
    Upgrades::shared.calculateTorque = 1000;
    Vehicle::shared.ApplyForce = force;
    Vehicle::shared.angleX = angleX;
    Vehicle::shared.speed = 0;
    GameManager::shared.engineLevelFactor = 0;
    w.Step(0.02);
    return d.drive->currentTorque();
  };
  EXPECT_NEAR(torqueAt(100, true, 0), 1500, 0.5f);
  EXPECT_NEAR(torqueAt(20, true, 0), 0, 0.5f) << "no throttle within 35 m of the finish";
  EXPECT_NEAR(torqueAt(20, false, -30), 0, 0.5f);
  EXPECT_NEAR(d.drive->currentBrake(), Upgrades::MinTorque() * 2, 0.5f) << "the slope hold still acts";
}

}  // namespace

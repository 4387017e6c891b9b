// Suspension tuning, tyre grip, visible wheels, landing sparks, level triggers and the truck
// templates themselves.
#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/tire_marks.h"
#include "engine/physics/wheel_collider.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/vehicle/center_of_mass.h"
#include "game/vehicle/easy_suspension.h"
#include "game/vehicle/landing_sparkle.h"
#include "game/vehicle/vehicle_trigger.h"
#include "game/vehicle/wheel_model.h"
#include "tests/fixtures/drawn_frames.h"
#include "tests/game/vehicle/vehicle_fixture.h"

namespace {

using namespace vehicletest;
using game::EasySuspension;
using game::GameManager;
using game::Upgrades;

// The cases pin which source wins. A beginner with 5 wins gets 1.7 despite an own ratio of 0.8,
// and with 8 wins only 1.2. By 9 wins the manual pair decides: engine 75 gives 1.35, halfway from
// 1.5 to 1.2. With the pair 1.0 and 1.1 the result is still 1.2, the floor. With both flags off,
// the own 1.5 is used.
TEST(EasySuspensionRules, DampingRatioForBeginnersByUpgradeOrOwnButNeverBelowTheFloor) {
  struct Case {
    bool beginner, manual;
    float own, startDamping, endDamping;
    int wins, engine;
    float ratio;
  };
  for (Case c :
       {Case{true, false, 0.8f, 0, 0, 5, 0, 1.7f}, Case{true, false, 0.8f, 0, 0, 8, 0, 1.2f},
        Case{true, true, 0.8f, 1.5f, 1.2f, 9, 75, 1.35f}, Case{false, true, 0.8f, 1.0f, 1.1f, 0, 300, 1.2f},
        Case{false, false, 1.5f, 0, 0, 0, 0, 1.5f}}) {
    // The component stands alone, with no world or truck, so the choice may depend only on these
    // fields and the two arguments.
    EasySuspension s;
    s.maxDampingOnStart = c.beginner;
    s.setSuspenctionManually = c.manual;
    s.dampingRatio = c.own;
    s.startDamping = c.startDamping;
    s.endDamping = c.endDamping;
    EXPECT_NEAR(s.ChooseDampingRatio(c.wins, c.engine), c.ratio, 1e-5f) << c.wins << " " << c.engine;
  }
}

// A 1600 kg body on four symmetric wheels (400 kg each) over a flat road.
json SprungRig(bool manual, float target) {
  json wheels = json::array();
  // The wheels mirror each other about the centre of mass in x and z, so each carries 1600 / 4 =
  // 400 kg. An uneven layout would break the per-wheel numbers of the test below.
  for (auto [x, z] : {std::pair{-0.9f, 1.5f}, {0.9f, 1.5f}, {-0.9f, -1.5f}, {0.9f, -1.5f}})
    wheels.push_back({{"name", "W"},
                      {"transform", {{"position", {x, 0.65f, z}}}},
                      {"components", json::array({{{"type", "WheelCollider"},
                                                   {"suspensionSpring", {{"targetPosition", target}}}}})}});
  // The road's top is at y = 0 and the body's box starts 1.1 m up (0.2 + 1.2 - 0.3), so the wheels
  // alone carry the rig. startDamping and endDamping equal dampingRatio, which keeps the ratio at
  // 1.2 whether manual is set or not.
  return {{"objects",
           {{{"name", "Road"},
             {"layer", "Road"},
             {"transform", {{"position", {0, -0.5, 0}}}},
             {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}}},
            {{"name", "Rig"},
             {"transform", {{"position", {0, 0.2, 0}}}},
             {"components",
              {{{"type", "Rigidbody"}, {"mass", 1600}, {"centerOfMass", {0, 0.6, 0}}},
               {{"type", "BoxCollider"}, {"center", {0, 1.2, 0}}, {"size", {1.8, 0.6, 4}}},
               {{"type", "EasySuspension"},
                {"dampingRatio", 1.2},
                {"setSuspenctionManually", manual},
                {"startDamping", 1.2},
                {"endDamping", 1.2}}}},
             {"children", wheels}}}}};
}

TEST(EasySuspensionRules, SpringAndDamperComeFromTheSprungMassFrequencyAndRatio) {
  struct Case {
    bool manual;
    float target, travel;
  };
  // Without manual, travel is the load over target times spring: 3924 / 20000 = 0.196 m. The
  // manual rig has 0.5 instead. A zero target would divide by zero, and 0.3 is expected there.
  for (Case c :
       {Case{false, 0.5f, 400 * 9.81f / (0.5f * 40000)}, Case{true, 0.5f, 0.5f}, Case{false, 0, 0.3f}}) {
    SCOPED_TRACE(c.target);
    engine::World w;
    engine::SceneManager::RegisterScene("Rig", SprungRig(c.manual, c.target));
    engine::SceneManager::LoadScene("Rig");
    RunFor(w, 0.2f);
    auto* s = w.FindByPath("Rig")->GetComponent<EasySuspension>();
    ASSERT_EQ(s->wheels.size(), 4u);
    for (auto& wheel : s->wheels) {
      EXPECT_NEAR(wheel->sprungMass(), 400, 1);
      // Spring is mass times frequency squared: 400 * 10 * 10 = 40000.
      EXPECT_NEAR(wheel->suspensionSpring.spring, 400 * 10 * 10, 100);
      // Damper is 2 * ratio * frequency * mass: 2 * 1.2 * 10 * 400 = 9600, which is 24 * 400.
      EXPECT_NEAR(wheel->suspensionSpring.damper, 24 * 400, 30);
      EXPECT_NEAR(wheel->suspensionDistance, c.travel, 2e-3f);
      EXPECT_FLOAT_EQ(wheel->forceAppPointDistance, 0);
    }
  }
}

// In these cases stiffness is a stage base, 2 on the first pass and 1 in the next stage, plus
// engine level / 100. Engine 50 in the next stage gives 1 + 0.5 = 1.5.
TEST(EasySuspensionRules, GripStiffnessByEngineLevelAndStageRefreshedAtRunStart) {
  struct Case {
    int engine;
    bool nextStage;
    float stiffness;
  };
  for (Case c : {Case{100, false, 3}, Case{100, true, 2}, Case{50, false, 2.5f}, Case{50, true, 1.5f}}) {
    SCOPED_TRACE(std::to_string(c.engine) + (c.nextStage ? " next stage" : ""));
    engine::World w;
    engine::SceneManager::RegisterScene("L", RoadLevel(200, 0, 0, 0));
    RegisterGame("L");
    // Set before Load, because the stiffness read straight after loading already depends on the
    // stage.
    if (c.nextStage) Upgrades::SetLevel(1);
    Drive d = Load(w, "Truck0");
    auto* s = d.truck->GetComponent<EasySuspension>();
    // Only the base shows here, as no engine level has been bought yet. Together with the checks
    // after Begin() this proves that the run start refreshes the grip of a truck that is already
    // loaded.
    EXPECT_FLOAT_EQ(s->wheels.front()->forwardFriction.stiffness, c.nextStage ? 1 : 2);
    Upgrades::SetEngineLevel(c.engine);  // bought between runs
    Begin();
    for (auto& wheel : s->wheels) {
      EXPECT_FLOAT_EQ(wheel->forwardFriction.stiffness, c.stiffness);
      EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, c.stiffness);
      EXPECT_FLOAT_EQ(wheel->forwardFriction.extremumValue, 0.35f) << "other curve values stay";
    }
  }
}

// One wheel on a body that is "in the air" while kinematic (its wheel reads no ground then);
// returns, for each jump of the given air time, whether the landing played the sparks.
std::vector<bool> SparksAfterJumps(const std::vector<float>& jumps, float* scale = nullptr,
                                   std::vector<bool>* marked = nullptr) {
  // One world serves all the jumps, so air time that the sparkle has gathered carries over from
  // one jump to the next. The add-up case depends on this.
  engine::World w;
  engine::SceneManager::RegisterScene(
      "Sparks",
      {{"objects",
        {{{"name", "Road"},
          {"layer", "Road"},
          {"transform", {{"position", {0, -0.5, 0}}}},
          {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}}},
         {{"name", "Rig"},
          {"components",
           {{{"type", "Rigidbody"}, {"mass", 200}}, {{"type", "BoxCollider"}, {"center", {0, 1, 0}}}}},
          {"children",
           {{{"name", "W"},
             {"transform", {{"position", {0, 0.65, 0}}}},
             {"components",
              {{{"type", "WheelCollider"}},
               {{"type", "LandingSparkle"},
                {"wheel", "Rig/W"},
                {"sparks", "Rig/W/Sparks"},
                {"front", true}}}},
             {"children",
              {{{"name", "Sparks"},
                {"components",
                 {{{"type", "ParticleSystem"}, {"playOnAwake", false}, {"looping", false}}}}}}}}}}}}}});
  engine::SceneManager::LoadScene("Sparks");
  // Lets the wheel settle on the road, so that the first jump starts from the ground.
  RunFor(w, 1);
  auto* body = w.FindByPath("Rig")->GetComponent<engine::Rigidbody>();
  auto* sparks = w.FindByPath("Rig/W/Sparks")->GetComponent<engine::ParticleSystem>();
  // Set by hand, since this small scene has no run to start through Begin().
  GameManager::shared.GameStared = true;
  std::vector<bool> played;
  for (float air : jumps) {
    body->SetIsKinematic(true);
    RunFor(w, air);
    // Checked on every jump, so sparks shown by an earlier landing must be hidden again by the
    // next flight.
    EXPECT_FALSE(sparks->gameObject().activeSelf()) << "hidden while flying";
    body->SetIsKinematic(false);
    RunFor(w, 0.5f);
    // Read half a second after touchdown. The system neither loops nor plays on awake, so playing
    // means that this landing started it; the object must be active as well, because flight hides
    // it.
    played.push_back(sparks->isPlaying() && sparks->gameObject().activeSelf());
    if (marked) {
      // May be null when no landing has left marks yet, which counts as unmarked.
      auto* marks = engine::TireMarks::shared.main.get();
      marked->push_back(marks && marks->trailCount() > 0);
      // Removed at once, so trails from this landing cannot count for the next one.
      if (marks) engine::DestroyImmediate(&marks->gameObject());
    }
  }
  // Holds the scale after the last jump only.
  if (scale) *scale = sparks->transform().localScale().x;
  return played;
}

TEST(LandingSparks, AirTimeInTicksOfAFifthSparksFromOnePointTwoSecondsAndShortHopsAddUp) {
  struct Case {
    std::vector<float> jumps;
    std::vector<bool> played;
  };
  // Ticks fall anywhere in a jump: 0.95 s holds at most five, 1.3 s at least six, 0.65 s three or four.
  for (const Case& c : {Case{{0.95f}, {false}}, Case{{1.3f}, {true}}, Case{{0.65f, 0.65f}, {false, true}}}) {
    // Six ticks of 0.2 s make the 1.2 s limit. Two hops of 0.65 s hold at least 3 + 3 = 6 ticks
    // together, while one holds at most 4, so only the second landing sparks.
    std::vector<bool> marked;
    EXPECT_EQ(SparksAfterJumps(c.jumps, nullptr, &marked), c.played)
        << c.jumps.front() << " x" << c.jumps.size();
    EXPECT_EQ(marked, c.played) << "a landing that sparks leaves tyre marks";
  }
  float scale = 0;
  SparksAfterJumps({1.3f}, &scale);
  EXPECT_GE(scale, 0.3f) << "a front wheel's shower";
  EXPECT_LE(scale, 0.6f);
}

// Drives one truck through three triggers in road order and reads the shared flags after each. The
// three aids are overwritten by every trigger, also where its data leaves them out, while flatt
// can only go from false to true.
TEST(VehicleTriggerFlags, EveryTriggerSetsTheThreeAidsAndAirLevellingOnlyTurnsOn) {
  auto trigger = [](const std::string& name, float z, json flags) {
    json t = {{"type", "VehicleTrigger"}};
    // Flags not listed keep the component's defaults. "aids on" omits spiritLevel and still turns
    // SpiritLevel on; "flatt off" omits eachDimensionClosestPoint and still clears it.
    t.update(flags);
    return json{{"name", name},
                {"transform", {{"position", {0, 1, z}}}},
                {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {14, 6, 2}}}, t}}};
  };
  json extra = {trigger("all off", 60,
                        {{"vibration", false},
                         {"spiritLevel", false},
                         {"flatt", false},
                         {"BlockStateVelocityBack", false}}),
                trigger("aids on", 100,
                        {{"horn1", true},
                         {"flatt", true},
                         {"eachDimensionClosestPoint", true},
                         {"BlockStateVelocityBack", true}}),
                trigger("flatt off", 140, {{"flatt", false}})};
  engine::World w;
  engine::SceneManager::RegisterScene("L", RoadLevel(400, 0, 0, 0, extra));
  RegisterGame("L");
  Drive d = Load(w, "Truck0");
  Begin();
  // Both start as true, so the false values read after the first trigger must have been written by
  // it.
  game::Vehicle::shared.BlockStateVelocityBack = true;
  game::RearWheelDrive::shared.eachDimensionClosestPoint = true;
  Hold(w, true);
  // RunFor gives the time it ran, so a result under 20 means the truck got there before the limit.
  // The box is 2 m deep and ends at z + 1; waiting until z + 3 puts the truck's origin clear of
  // it.
  auto passed = [&](float z) {
    return RunFor(w, 20, [&] { return d.truck->transform().position().z > z + 3; }) < 20;
  };
  ASSERT_TRUE(passed(60));
  EXPECT_FALSE(game::Vehicle::shared.SpiritLevel);
  EXPECT_FALSE(game::Vehicle::shared.BlockStateVelocityBack);
  EXPECT_FALSE(game::RearWheelDrive::shared.eachDimensionClosestPoint);
  EXPECT_FALSE(d.vehicle->flatt);
  ASSERT_TRUE(passed(100));
  EXPECT_TRUE(game::Vehicle::shared.SpiritLevel);
  EXPECT_TRUE(game::Vehicle::shared.BlockStateVelocityBack);
  EXPECT_TRUE(game::RearWheelDrive::shared.eachDimensionClosestPoint);
  EXPECT_TRUE(d.vehicle->flatt);
  ASSERT_TRUE(passed(140));
  // This trigger carries flatt = false, so the true set at 100 m has survived an explicit off.
  EXPECT_TRUE(d.vehicle->flatt) << "a trigger never clears air levelling";
  EXPECT_FALSE(game::RearWheelDrive::shared.eachDimensionClosestPoint);
  EXPECT_TRUE(w.FindByPath("all off")->GetComponent<game::VehicleTrigger>()->fired());
}

TEST(TruckTemplates, EveryTruckIsAWholeRigThatShowsItsWheels) {
  for (const char* truck : {"Truck0", "Truck1", "Truck2", "Truck3", "Truck1000"}) {
    SCOPED_TRACE(truck);
    engine::World w;
    engine::SceneManager::RegisterScene("L", RoadLevel(200, 0, 0, 0));
    RegisterGame("L");
    Drive d = Load(w, truck);
    ASSERT_NE(d.vehicle, nullptr);
    ASSERT_NE(d.drive, nullptr);
    EXPECT_EQ(d.truck->layer(), engine::layers::Vehicle);
    EXPECT_EQ(d.vehicle->rigid.get(), d.body);
    EXPECT_TRUE(d.vehicle->animCoinsTarget);
    EXPECT_GE(d.vehicle->wheels.size(), 4u);
    // The drive may list more wheels than the vehicle does, but not fewer.
    EXPECT_GE(d.drive->wheels.size(), d.vehicle->wheels.size());
    EXPECT_EQ(d.drive->particles.size(), 2u);
    // The component's centre must already have reached the body once loading is done.
    EXPECT_EQ(d.body->centerOfMass(), d.truck->GetComponent<game::CenterOfMass>()->center);
    EXPECT_GE(d.truck->GetComponentsInChildren<game::LandingSparkle>().size(), 4u);
    // The visible wheels follow in drawn frames.
    testfixtures::DrawFrames(w);
    Begin();
    Hold(w, true);
    RunFor(w, 2);
    for (auto* model : d.truck->GetComponentsInChildren<game::WheelModel>()) {
      // Stops the whole test, the remaining trucks included, because the lines below use the
      // pointer.
      ASSERT_NE(model->visibleWheel(), nullptr);
      auto* wheel = model->GetComponent<engine::WheelCollider>();
      Vector3 p;
      engine::math::Quaternion q;
      wheel->GetWorldPose(p, q);
      // The truck is moving here, so this also limits lag: at 10 m/s a single 0.02 s step covers
      // 0.2 m, four times the tolerance.
      EXPECT_LT(Vector3::Distance(model->visibleWheel()->transform().position(), p), 0.05f);
      // Side is read from the sign of local x, negative being left; the mirroring shows as a
      // negative x scale on the visible wheel.
      const bool left = model->transform().localPosition().x < 0;
      EXPECT_EQ(model->visibleWheel()->transform().localScale().x < 0, left) << "left wheels are mirrored";
    }
    EXPECT_GT(d.truck->transform().position().z, 20) << "drives off";
  }
}

}  // namespace

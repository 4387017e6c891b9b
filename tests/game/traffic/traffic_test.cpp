// Traffic spawners: initial cars, periodic spawning, starting and stopping, and the count of live
// cars through every way a car leaves.
#include "game/traffic/traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "game/run/game_manager.h"
#include "game/traffic/traffic_end.h"
#include "game/traffic/traffic_start.h"
#include "game/traffic/traffic_vehicle.h"
#include "game/vehicle/vehicle.h"
#include "tests/fixtures/drawn_frames.h"
#include "tests/game/traffic/traffic_scene.h"

namespace {

using game::GameManager;
using game::Traffic;
using game::TrafficVehicle;
using namespace traffictest;

// Keeps the order of the spawner's own list, so the results can be compared index by index.
std::vector<float> Progresses(const Traffic& t) {
  std::vector<float> p;
  for (TrafficVehicle* v : t.Vehicles()) p.push_back(v->progress);
  return p;
}

// Spawner fields for one case and the path progress expected of each initial car, in list order.
// An empty list means that no car may appear.
struct InitCase {
  const char* name;
  json fields;
  std::vector<float> progresses;
};

TEST(TrafficSpawner, InitialCarsAreCappedAndSpreadFromMinPTowardsMaxP) {
  const InitCase cases[] = {
      {"cap of 5 from 8", {{"maxVehicles", 5}, {"initAmoutOfVehicles", 8}}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
      {"four evenly", {{"initAmoutOfVehicles", 4}, {"minP", 0.2f}, {"maxP", 0.6f}}, {0.2f, 0.3f, 0.4f, 0.5f}},
      {"below one car", {{"initAmoutOfVehicles", 0.9f}}, {}},
      {"none asked", {{"noInit", true}}, {}},
  };
  for (const InitCase& c : cases) {
    engine::World w;
    json fields = c.fields;
    // With this set the spawner starts by itself in the one step LoadTraffic takes, so the cars
    // are there on return.
    fields["automaticllyStart"] = true;
    Traffic* t = LoadTraffic(w, fields);
    ASSERT_NE(t, nullptr) << c.name;
    ASSERT_GE(t->templates().size(), 4u) << "the shipped car templates";
    std::vector<float> got = Progresses(*t);
    // Stops the test on a wrong count, because the loop below indexes both lists.
    ASSERT_EQ(got.size(), c.progresses.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.progresses[i], 1e-5f) << c.name << " " << i;
    EXPECT_EQ(t->vehiclesAmount, static_cast<int>(c.progresses.size())) << c.name;
    EXPECT_TRUE(t->allowSpawning) << c.name;
  }
}

// With an amount of 5 the draw gives 2, 3 or 4 and never 5. Forty seeds are there to make each of
// the three values turn up at least once, since the set must match exactly.
TEST(TrafficSpawner, RandomInitialCountNeverReachesTheUpperEnd) {
  std::set<int> counts;
  for (int seed = 1; seed <= 40; ++seed) {
    engine::World w;
    // Seeded before the scene loads, because the count is drawn during the load step.
    engine::Random::InitState(static_cast<std::uint32_t>(seed));
    Traffic* t =
        LoadTraffic(w, {{"automaticllyStart", true}, {"randInitCars", true}, {"initAmoutOfVehicles", 5}});
    counts.insert(t->vehiclesAmount);
  }
  EXPECT_EQ(counts, (std::set<int>{2, 3, 4}));
}

// Mass 120 scales the wheels by 0.6: the spring goes from 8000 to 4800 and the wheel mass from 20
// to 12. No frame runs after the start, so the heights read are still those the cars were spawned
// at.
TEST(TrafficSpawner, EveryCarGetsTheSpawnersTuningTimesItsSpeedFactor) {
  engine::World w;
  Traffic* t = LoadTraffic(w, {{"initAmoutOfVehicles", 3}, {"mass", 120}});
  t->StartSpawningEnter();
  for (TrafficVehicle* v : t->Vehicles()) {
    EXPECT_FLOAT_EQ(v->torque, 200) << "randSpeed 1 keeps the base torque";
    EXPECT_FLOAT_EQ(v->maxSpeed, 15);
    EXPECT_FLOAT_EQ(v->gameObject().GetComponent<engine::Rigidbody>()->mass, 120);
    for (auto& wheel : v->powerWheel) {
      EXPECT_FLOAT_EQ(wheel->suspensionSpring.spring, 8000 * 0.6f) << "light cars get soft springs";
      EXPECT_FLOAT_EQ(wheel->mass, 20 * 0.6f);
    }
    for (auto& wheel : v->front) EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, 2);
    EXPECT_NEAR(v->transform().position().y, 2.7f, 0.05f) << "2 m above the road, lifted by 0.7";
  }
  // A faster draw scales both.
  engine::World w2;
  Traffic* fast =
      LoadTraffic(w2, {{"automaticllyStart", true}, {"initAmoutOfVehicles", 3}, {"randSpeed", 1.5f}});
  // The drawn factor is not known here, but it must be the same for both values: a factor of 1.2
  // would give a speed of 18 and a torque of 240, and both ratios are 1.2.
  for (TrafficVehicle* v : fast->Vehicles()) EXPECT_NEAR(v->maxSpeed / 15, v->torque / 200, 1e-5f);
}

TEST(TrafficSpawner, NoPeriodicSpawningBeforeTheRunThenOneCarAtThePathStart) {
  engine::World w;
  Traffic* t = LoadTraffic(w, {{"allowSpawning", true}, {"minSpawnInterval", 2}, {"maxSpawnInterval", 2}});
  // Five seconds, well past the 2 s interval. The wait is therefore already over when the run
  // starts, and the first car comes in the very next frame.
  Frames(w, 300);
  EXPECT_EQ(t->vehiclesAmount, 0);
  GameManager::shared.GameStared = true;
  Frames(w, 1);
  ASSERT_EQ(t->vehiclesAmount, 1);
  EXPECT_FLOAT_EQ(t->Vehicles()[0]->progress, 0) << "spawned at the path's start";
  Frames(w, 110);  // 1.83 s: the next wait of 2 s is not over
  EXPECT_EQ(t->vehiclesAmount, 1);
  // 122 frames since the first car, about 2.03 s, so the second wait has just ended.
  Frames(w, 12);
  EXPECT_EQ(t->vehiclesAmount, 2);
}

TEST(TrafficSpawner, AFullSpawnerSpawnsAsSoonAsAPlaceIsFree) {
  engine::World w;
  GameManager::shared.GameStared = true;
  Traffic* t = LoadTraffic(w, {{"allowSpawning", true}, {"maxVehicles", 2}, {"noInit", true}});
  // About 6.7 s, long enough for periodic spawning to fill both places, as noInit leaves the
  // spawner empty at first.
  Frames(w, 400);
  ASSERT_EQ(t->vehiclesAmount, 2);
  t->Vehicles()[0]->DestroyInstant();
  Frames(w, 1);
  EXPECT_EQ(t->vehiclesAmount, 2) << "the overdue wait spawns at once";
}

// onlyInit rules out periodic cars, so any change in the count would come from a second round of
// initial ones.
TEST(TrafficSpawner, ASecondStartResumesSpawningWithoutNewInitialCars) {
  engine::World w;
  Traffic* t = LoadTraffic(w, {{"initAmoutOfVehicles", 3}, {"onlyInit", true}});
  t->StartSpawningEnter();
  ASSERT_EQ(t->vehiclesAmount, 3);
  t->StopSpawningExit();
  EXPECT_FALSE(t->allowSpawning);
  // Stopping only marks the cars for removal. No frame runs in between, so all three are still
  // there for the second start.
  for (TrafficVehicle* v : t->Vehicles()) EXPECT_TRUE(v->tryDestroy);
  t->StartSpawningEnter();
  EXPECT_TRUE(t->allowSpawning);
  EXPECT_EQ(t->vehiclesAmount, 3);
  EXPECT_EQ(t->Vehicles().size(), 3u);
}

// A parked stand-in for the player's truck, for the rules that look at its position.
engine::GameObject* Truck(engine::World& w, float z) {
  // Kinematic, so it stays where a test puts it instead of falling. The step comes before the
  // position is set, and the height of 50 keeps it clear of the road, as the rules tested with it
  // go by its place along z.
  auto* g = engine::GameObject::Create("truck");
  g->SetLayer(engine::layers::Vehicle);
  g->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  g->AddComponent<game::Vehicle>();
  w.Step(1.0 / 60);
  g->transform().SetPosition({0, 50, z});
  return g;
}

TEST(TrafficTriggers, GatesReactToTheTruckOnlyAndTheDistanceRuleStartsAndEndsASpawner) {
  engine::World w;
  GameManager::shared.GameStared = true;
  Traffic* t = LoadTraffic(w, {{"initAmoutOfVehicles", 2}, {"onlyInit", true}});
  auto* gate = engine::GameObject::Create("gate");
  // Being a child of the spawner is the only link the test sets up between the gate and the
  // Traffic it has to switch.
  gate->transform().SetParent(&t->transform());
  auto* start = gate->AddComponent<game::TrafficStart>();
  auto* end = gate->AddComponent<game::TrafficEnd>();
  auto* rock = engine::GameObject::Create("rock")->AddComponent<engine::BoxCollider>();
  engine::GameObject* truck = Truck(w, -500);
  // A collider on the truck's own object, so the gates see the Vehicle layer. The rock has a
  // collider too, but is not on that layer.
  auto* bumper = truck->AddComponent<engine::BoxCollider>();
  start->OnTriggerEnter(*rock);
  EXPECT_FALSE(t->allowSpawning);
  start->OnTriggerEnter(*bumper);
  EXPECT_TRUE(t->allowSpawning);
  EXPECT_EQ(t->vehiclesAmount, 2);
  end->OnTriggerEnter(*bumper);
  EXPECT_FALSE(t->allowSpawning);

  // Distance: nothing while the truck is far, the cars once it is near, gone once it is far again.
  engine::World w2;
  GameManager::shared.GameStared = true;
  Traffic* d = LoadTraffic(w2, {{"startFromDistance", true},
                                {"startingDistance", 100},
                                {"initAmoutOfVehicles", 2},
                                {"onlyInit", true}});
  engine::GameObject* far = Truck(w2, -500);
  // Taken while the spawner is alive. Once the spawner is destroyed d dangles, and only this
  // reference can still be asked.
  engine::Ref<engine::GameObject> spawner(&d->gameObject());
  // This wait and the two below each last a little over one second, which gives the distance rule
  // time to notice where the truck is.
  Frames(w2, 70);
  EXPECT_EQ(d->vehiclesAmount, 0);
  far->transform().SetPosition({0, 0, 20});
  Frames(w2, 61);
  EXPECT_EQ(d->vehiclesAmount, 2);
  far->transform().SetPosition({0, 0, -500});
  Frames(w2, 62);
  EXPECT_FALSE(spawner) << "the spawner and its cars are gone";
  EXPECT_TRUE(engine::FindObjectsOfType<TrafficVehicle>().empty());
}

TEST(TrafficRemoval, ACarAtThePathEndAndOutOfSightBehindTheTruckLeavesTheCountOnce) {
  engine::World w;
  GameManager::shared.GameStared = true;
  // On the 400 m path 0.9995 is about 0.2 m short of the end, so the cars need no drive to get
  // there.
  Traffic* t =
      LoadTraffic(w, {{"initAmoutOfVehicles", 2}, {"onlyInit", true}, {"minP", 0.9995f}, {"maxP", 0.9999f}});
  Truck(w, 1000);
  t->StartSpawningEnter();
  ASSERT_EQ(t->vehiclesAmount, 2);
  // The counter is shared by all spawners, so only its growth is compared.
  const int removed = Traffic::shared.removed;
  t->StopSpawningExit();
  // Puts both cars at the end again whatever the start did to their progress. The truck at z =
  // 1000 is already past them, and the scene has no camera to see them.
  for (TrafficVehicle* v : t->Vehicles()) v->progress = 0.9999f;
  Frames(w, 1);
  EXPECT_EQ(t->vehiclesAmount, 0);
  EXPECT_EQ(Traffic::shared.removed - removed, 2);
  // The count drops in the frame of the removal, while the list is only sure to be empty one frame
  // later.
  Frames(w, 1);
  EXPECT_TRUE(t->Vehicles().empty());
}

TEST(TrafficRemoval, ACarSentAwayKeepsDrivingUntilItIsBehindTheTruck) {
  engine::World w;
  GameManager::shared.GameStared = true;
  Traffic* t = LoadTraffic(w, {{"initAmoutOfVehicles", 1}, {"onlyInit", true}});
  engine::GameObject* truck = Truck(w, 0);
  t->StartSpawningEnter();
  t->StopSpawningExit();
  // The car is marked for removal, but with the truck at z = 0 it is still ahead, so half a second
  // must not remove it.
  Frames(w, 30);
  EXPECT_EQ(t->vehiclesAmount, 1) << "the truck is behind the car";
  // Moving the truck past the car is the only change, and one frame is then enough.
  truck->transform().SetPosition({0, 50, 300});
  Frames(w, 1);
  EXPECT_EQ(t->vehiclesAmount, 0);
}

// Each order removes the same car twice or more by different calls. The count has to go from 3 to
// 2 exactly once; counting each call would leave 1 or less.
TEST(TrafficRemoval, ClearAndInstantRemovalInAnyOrderCountOnce) {
  for (int order = 0; order < 3; ++order) {
    engine::World w;
    GameManager::shared.GameStared = true;
    Traffic* t = LoadTraffic(w, {{"initAmoutOfVehicles", 3}, {"onlyInit", true}});
    t->StartSpawningEnter();
    TrafficVehicle* v = t->Vehicles()[0];
    if (order == 0) {
      v->ClearCar(2);
      v->DestroyInstant();
    } else if (order == 1) {
      v->DestroyInstant();
      v->ClearCar(2);
    } else {
      v->ClearCar(2);
      v->ClearCar(2);
      engine::Destroy(&v->gameObject());
    }
    // Destruction is not complete at the call, so the count and the list are read after two
    // frames.
    Frames(w, 2);
    EXPECT_EQ(t->vehiclesAmount, 2) << order;
    EXPECT_EQ(t->Vehicles().size(), 2u) << order;
  }
}

TEST(TrafficRemoval, ACarOffTheRoadStartsItsRemovalAtTheThirdMissedCheck) {
  engine::World w;
  GameManager::shared.GameStared = true;
  // The last argument leaves out the road, so every check below the car misses. Gravity is then
  // turned off, or the car would fall away from its path.
  Traffic* t = LoadTraffic(w, {{"initAmoutOfVehicles", 1}, {"onlyInit", true}}, 400, false);
  t->StartSpawningEnter();
  TrafficVehicle* v = t->Vehicles()[0];
  v->gameObject().GetComponent<engine::Rigidbody>()->useGravity = false;
  Frames(w, 1);
  EXPECT_EQ(v->noRoadCounter, 1) << "the first check comes at once";
  // 61 frames are just over a second, so exactly one more check falls into each of these waits.
  Frames(w, 61);  // a check a second
  EXPECT_EQ(v->noRoadCounter, 2);
  EXPECT_FALSE(v->destroing);
  Frames(w, 61);
  // The car may already be gone: look it up before reading it.
  const auto& cars = t->Vehicles();
  // Compares addresses only and never reads through v, which may be dangling by now. If the car is
  // gone, the || below keeps destroing from being read.
  const bool gone = std::find(cars.begin(), cars.end(), v) == cars.end();
  EXPECT_TRUE(gone || v->destroing);
  EXPECT_EQ(t->vehiclesAmount, 0);
  Frames(w, 1);
  EXPECT_TRUE(t->Vehicles().empty()) << "a wreck out of sight goes at once";
}

// The camera decides how long the wreck lives. It first follows the car to keep it in view, then
// jumps ahead of it so that it drops out of view.
TEST(TrafficRemoval, AWreckOnScreenStaysUntilItHasLeftItAndAtLeast3Point6Seconds) {
  engine::World w;
  w.screen().width = 1280;
  w.screen().height = 720;
  GameManager::shared.GameStared = true;
  Traffic* t = LoadTraffic(w, {{"initAmoutOfVehicles", 1}, {"onlyInit", true}}, 400, false);
  t->StartSpawningEnter();
  TrafficVehicle* v = t->Vehicles()[0];
  v->gameObject().GetComponent<engine::Rigidbody>()->useGravity = false;
  auto* cam = engine::GameObject::Create("Cam");
  cam->tag = "MainCamera";
  cam->AddComponent<engine::Camera>();
  engine::GameObject* car = &v->gameObject();
  auto follow = [&] {
    // 12 m behind and 2 m above the car. The camera is never turned, so it looks along +z with the
    // car in front of it.
    cam->transform().SetPosition(car->transform().position() + engine::math::Vector3{0, 2, -12});
  };
  int frames = 0;
  // The third missed check comes after about 122 frames. The bound of 200 only keeps a car that is
  // never removed from looping forever.
  while (!v->destroing && frames++ < 200) {
    follow();
    Frames(w, 1);
  }
  ASSERT_TRUE(v->destroing);
  EXPECT_EQ(t->vehiclesAmount, 0) << "counted out when the removal begins";
  // The wheel colliders give way to four capsules, one for each wheel, so the wreck no longer
  // drives.
  EXPECT_EQ(car->GetComponentsInChildren<engine::WheelCollider>().size(), 0u) << "a wreck";
  EXPECT_EQ(car->GetComponentsInChildren<engine::CapsuleCollider>().size(), 4u);
  // The raw car pointer cannot tell whether the wreck still exists, this reference can.
  engine::Ref<engine::GameObject> wreck(car);
  for (int i = 0; i < 300; ++i) {  // 5 s on screen
    follow();
    Frames(w, 1);
  }
  EXPECT_TRUE(wreck) << "still on screen";
  // Now 30 m in front of the car and still looking along +z, so the wreck is behind the camera.
  cam->transform().SetPosition(car->transform().position() + engine::math::Vector3{0, 2, 30});
  // 2.5 s out of view is still too short. The 60 frames below bring it to 3.5 s, past the 3 s it
  // lingers.
  Frames(w, 150);
  EXPECT_TRUE(wreck) << "it lingers 3 s after leaving the screen";
  Frames(w, 60);
  EXPECT_FALSE(wreck);
}

TEST(TrafficPause, ARefillFreezesTheCarAndItResumesWithTheSameVelocity) {
  engine::World w;
  GameManager::shared.GameStared = true;
  Traffic* t = LoadTraffic(w, {{"initAmoutOfVehicles", 1}, {"onlyInit", true}});
  t->StartSpawningEnter();
  TrafficVehicle* v = t->Vehicles()[0];
  auto* body = v->gameObject().GetComponent<engine::Rigidbody>();
  // Two seconds to get moving: a car at rest would pass the checks below without being frozen.
  Frames(w, 120);
  const engine::math::Vector3 before = body->velocity();
  ASSERT_GT(before.magnitude(), 2) << "driving";
  GameManager::shared.GameRefill = true;
  Frames(w, 1);
  EXPECT_TRUE(v->paused());
  // Read after the pausing frame, since physics may have changed the velocity in it. Comparing
  // with the value from before could fail by a small amount.
  const engine::math::Vector3 held = body->velocity();  // as the car kept it when it paused
  const engine::math::Vector3 at = v->transform().position();
  Frames(w, 120);
  // At most the one step it was paused in.
  EXPECT_LT(engine::math::Vector3::Distance(at, v->transform().position()), 1.1f * before.magnitude() * 0.02f)
      << "asleep while paused";
  GameManager::shared.GameRefill = false;
  Frames(w, 1);
  EXPECT_FALSE(v->paused());
  // The frame's steps ran before the car's update restored the velocity.
  EXPECT_EQ(body->velocity(), held);
}

}  // namespace

namespace {

// The same car twice: once with no truck to be far from (it drives on its wheels all the way),
// once with the truck far away (it rides its path) until the truck comes near.
TEST(TrafficRide, AFarCarRidesItsPathAtItsPaceAndDrivesOnItsWheelsWhenTheTruckComesNear) {
  // Nine seconds. Both runs use the same number, so their end positions can be compared.
  constexpr int kFrames = 540;
  const json fields = {{"initAmoutOfVehicles", 1}, {"onlyInit", true}, {"maxSpeed", 10}};
  std::vector<float> drivenZ, drivenSpeed;
  {
    // The inner scope ends this world before the second one is built. Only the recorded positions
    // and speeds are kept.
    engine::World w;
    GameManager::shared.GameStared = true;
    LoadTraffic(w, fields, 800)->StartSpawningEnter();
    Frames(w, 1);  // as the truck's first frame below
    TrafficVehicle* v = engine::FindObjectOfType<TrafficVehicle>();
    for (int i = 0; i < kFrames; ++i) {
      Frames(w, 1);
      ASSERT_FALSE(v->riding()) << "no truck: nothing to be far from";
      drivenZ.push_back(v->transform().position().z);
      drivenSpeed.push_back(v->speed);
    }
  }
  engine::World w;
  GameManager::shared.GameStared = true;
  Traffic* t = LoadTraffic(w, fields, 800);
  engine::GameObject* truck = Truck(w, -400);
  t->StartSpawningEnter();
  TrafficVehicle* v = t->Vehicles()[0];
  auto* body = v->gameObject().GetComponent<engine::Rigidbody>();
  int frame = 0;
  // frame runs on into the next loop, so settling and riding together take kFrames frames. The
  // bound of 300 leaves at least 240 of them for the ride.
  for (; frame < 300 && !v->riding(); ++frame) Frames(w, 1);
  ASSERT_TRUE(v->riding()) << "settled on its wheels, far from the truck";
  EXPECT_TRUE(body->IsSleeping()) << "left out of the simulation";

  const engine::math::Vector3 from = v->transform().position();
  for (; frame < kFrames; ++frame) Frames(w, 1);
  const engine::math::Vector3 to = v->transform().position();
  EXPECT_TRUE(v->riding());
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_GT(to.z - from.z, 25) << "along its path";
  // The ride is a cheaper model of the drive, not a copy of it (a driven car overshoots its speed
  // limit a little on its spinning wheels): within 15 % of the way.
  EXPECT_NEAR(to.z - from.z, drivenZ.back() - from.z, 0.15f * (to.z - from.z)) << "at the pace it drives";
  EXPECT_NEAR(v->speed, drivenSpeed.back(), 1.0f);
  EXPECT_NEAR(to.x, from.x, 0.01f);
  EXPECT_NEAR(to.y, from.y, 0.01f) << "at the height it settled at";

  // 100 m behind the car counts as near, and one frame must both end the ride and wake the body.
  truck->transform().SetPosition({0, 50, to.z - 100});
  Frames(w, 1);
  EXPECT_FALSE(v->riding());
  EXPECT_FALSE(body->IsSleeping());
  // Without a velocity handed over from the ride, the woken body would start from a standstill.
  EXPECT_GT(body->velocity().z, 0.8f * v->speed) << "it drives on at the pace it rode";
  Frames(w, 60);
  EXPECT_GT(v->transform().position().z, to.z + 5) << "on its wheels";

  // Far again it rides again; with the truck gone there is nothing to be far from.
  truck->transform().SetPosition({0, 50, -400});
  for (int i = 0; i < 60 && !v->riding(); ++i) Frames(w, 1);
  ASSERT_TRUE(v->riding());
  // Removed at once and not at the end of a frame, so the next step already runs without a truck.
  engine::DestroyImmediate(truck);
  Frames(w, 1);
  EXPECT_FALSE(v->riding());
  EXPECT_FALSE(body->IsSleeping());
}

// The tyre shown turns with its wheel, whether the car drives on its wheels or rides its path
// asleep; riding, a wheel that does not steer turns by the way the car went over its radius (on
// its wheels a driven tyre also slips).
TEST(TrafficRide, TheTyresTurnAtThePaceTheCarGoesDrivingOrRiding) {
  const json fields = {{"initAmoutOfVehicles", 1}, {"onlyInit", true}, {"maxSpeed", 10}};
  for (const bool ride : {false, true}) {
    engine::World w;
    testfixtures::DrawFrames(w);  // the tyres follow in drawn frames
    GameManager::shared.GameStared = true;
    Traffic* t = LoadTraffic(w, fields, 800);
    if (ride) Truck(w, -400);
    t->StartSpawningEnter();
    TrafficVehicle* v = t->Vehicles()[0];
    // When driving is wanted the car is not riding to begin with, so this ends at once. When
    // riding is wanted it waits for the car to settle, 5 s at most.
    for (int i = 0; i < 300 && v->riding() != ride; ++i) Frames(w, 1);
    Frames(w, 120);  // up to its pace
    ASSERT_EQ(v->riding(), ride);

    engine::WheelCollider* rear = nullptr;
    // Keeps a wheel behind the car's middle. The rear wheels do not steer, so their pose changes
    // only by rolling and the angle can be compared with the way travelled.
    for (auto* wc : v->gameObject().GetComponentsInChildren<engine::WheelCollider>())
      if (wc->transform().localPosition().z < 0) rear = wc;
    ASSERT_NE(rear, nullptr);
    ASSERT_GT(rear->transform().childCount(), 0);
    const engine::Transform& tyre = *rear->transform().children()[0];

    engine::math::Vector3 p;
    engine::math::Quaternion before, after;
    const engine::math::Quaternion tyreBefore = tyre.rotation();
    rear->GetWorldPose(p, before);
    const engine::math::Vector3 from = v->transform().position();
    // One frame only: the angle between two rotations never exceeds 180 degrees, so a longer
    // stretch could hide whole turns.
    Frames(w, 1);
    rear->GetWorldPose(p, after);
    const float went = engine::math::Vector3::Distance(from, v->transform().position());
    const float turned = engine::math::Quaternion::Angle(before, after);
    const char* how = ride ? "riding" : "driving";
    EXPECT_GT(went, 0.1f) << how;
    EXPECT_GT(turned, 5) << how;
    if (ride) {
      // Way over radius is the turn in radians. With a radius of 0.5 m, 0.167 m gives 0.333 rad or
      // about 19 degrees, and 5 % of that is allowed.
      EXPECT_NEAR(turned, went / rear->radius * engine::math::Mathf::Rad2Deg, 0.05f * turned);
    }
    // Looser than the check above, as the tyre is moved in drawn frames. A turn of 20 degrees may
    // be off by 3.5.
    EXPECT_NEAR(engine::math::Quaternion::Angle(tyreBefore, tyre.rotation()), turned, 0.15f * turned + 0.5f)
        << how << ": the tyre shown";
  }
}

}  // namespace

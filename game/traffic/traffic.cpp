/*
 * Creates cars as children of the spawner and keeps the live count within maxVehicles.
 * StartSpawningEnter fills the path at most once and allows timed spawning; Update then adds cars
 * at progress 0 when the timer runs out. A leaving car calls VehicleRemoved as its removal begins,
 * which frees its place even if its wreck is still a child. Update also applies the distance rule,
 * which ends by destroying the whole spawner.
 */
#include "game/traffic/traffic.h"

#include <algorithm>

#include "engine/content/resources.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/run/game_manager.h"
#include "game/traffic/traffic_vehicle.h"
#include "game/traffic/waypoint_path.h"
#include "game/vehicle/vehicle.h"

namespace game {

Traffic::Shared Traffic::shared;

namespace {
const bool kReset = engine::StaticState::Register(Traffic::shared);
const auto kReg = engine::ComponentType<Traffic>("Traffic")
                      .Field("maxVehicles", &Traffic::maxVehicles)
                      .Field("forceVehicle", &Traffic::forceVehicle)
                      .Field("minSpawnInterval", &Traffic::minSpawnInterval)
                      .Field("maxSpawnInterval", &Traffic::maxSpawnInterval)
                      .Field("minP", &Traffic::minP)
                      .Field("maxP", &Traffic::maxP)
                      .Field("interval", &Traffic::interval)
                      .Field("initAmoutOfVehicles", &Traffic::initAmoutOfVehicles)
                      .Field("mass", &Traffic::mass)
                      .Field("torque", &Traffic::torque)
                      .Field("sniffness", &Traffic::sniffness)
                      .Field("maxSpeed", &Traffic::maxSpeed)
                      .Field("onlyInit", &Traffic::onlyInit)
                      .Field("noInit", &Traffic::noInit)
                      .Field("randSpeed", &Traffic::randSpeed)
                      .Field("allowSpawning", &Traffic::allowSpawning)
                      .Field("wayPointsParent", &Traffic::wayPointsParent)
                      .Field("automaticllyStart", &Traffic::automaticllyStart)
                      .Field("startFromDistance", &Traffic::startFromDistance)
                      .Field("startingDistance", &Traffic::startingDistance)
                      .Field("randInitCars", &Traffic::randInitCars);
}  // namespace

void Traffic::Awake() {
  // The path, the zeroed count and the templates must be ready before the automatic start at the
  // end, because Spawn and its caller use all three.
  CreateSpline();
  vehiclesAmount = 0;
  trafficVehicles = engine::Resources::LoadAll(kTemplatesFolder);
  if (trafficVehicles.empty() && !forceVehicle.valid())
    engine::Log::Error("Traffic '{}': no traffic car templates under '{}'; it spawns nothing",
                       gameObject().Path(), kTemplatesFolder);
  if (automaticllyStart) StartSpawningEnter();
}

void Traffic::CreateSpline() { spline = WaypointPath::Build(wayPointsParent.get(), wayPoints); }

engine::TemplateRef Traffic::GetVehicle() const {
  // When both sources exist, about 40% of the picks take forceVehicle outright and the rest come
  // from the folder. With an empty folder forceVehicle is the only choice, and if it is unset too,
  // Spawn sees an invalid reference and gives up.
  if (forceVehicle.valid() && engine::Random::value() < kForceChance) return forceVehicle;
  if (trafficVehicles.empty()) return forceVehicle;
  return trafficVehicles[static_cast<std::size_t>(
      engine::Random::Range(0, static_cast<int>(trafficVehicles.size())))];
}

TrafficVehicle* Traffic::Spawn(float progress) {
  // One factor scales both torque and speed limit, so a faster car also pulls harder. With
  // randSpeed 1.5 and maxSpeed 15 the limits lie between 15 and 22.5 m/s.
  rand = engine::Random::Range(1.0f, randSpeed);
  const engine::TemplateRef tmpl = GetVehicle();
  // A path needs two points, and an empty folder has no car to give.
  if (!tmpl.valid() || spline.ControlPointCount() < 2) return nullptr;
  engine::GameObject* car = engine::Instantiate(tmpl, &transform());
  if (!car) return nullptr;
  auto* tv = car->GetComponent<TrafficVehicle>();
  if (!tv) {
    engine::Log::Error("Traffic: template '{}' has no TrafficVehicle", tmpl.path);
    // The unusable car is removed before the count is raised, so it never takes up a place.
    engine::DestroyImmediate(car);
    return nullptr;
  }
  tv->Initialize(this, &spline, progress, mass, torque * rand, rand * maxSpeed, sniffness);
  ++vehiclesAmount;
  ++shared.spawned;
  return tv;
}

void Traffic::StartSpawningEnter() {
  allowSpawning = true;
  // Spawning is allowed before this check, so a start after a stop resumes the timed cars without
  // a second initial fill.
  if (initialzedTraffic || noInit) return;
  initialzedTraffic = true;
  const int whole = static_cast<int>(initAmoutOfVehicles);
  // With 5 initial cars the random bounds are 2 (2.5 cut down) and 5; the upper bound is
  // exclusive, as the index in GetVehicle needs, so 2 to 4 cars result.
  const int count =
      randInitCars ? engine::Random::Range(static_cast<int>(0.5f * initAmoutOfVehicles), whole) : whole;
  if (count < 1) return;
  for (int i = 0; i < count; ++i) {
    if (vehiclesAmount >= maxVehicles) continue;
    // Five cars between 0.1 and 0.9 start at 0.1, 0.26, 0.42, 0.58 and 0.74; maxP itself is not
    // reached.
    Spawn(minP + static_cast<float>(i) * (maxP - minP) / static_cast<float>(count));
  }
}

void Traffic::MarkAllForRemoval() {
  // This only sets a flag. Each car leaves later from its own Update, once it is unseen and behind
  // the truck.
  for (TrafficVehicle* v : Vehicles()) v->tryDestroy = true;
}

void Traffic::StopSpawningExit() {
  allowSpawning = false;
  MarkAllForRemoval();
}

void Traffic::Reverse() {
  if (!wayPointsParent) return;
  engine::Transform& parent = wayPointsParent->transform();
  const int n = parent.childCount();
  // The last child moves to the front part step by step: A B C becomes C A B, then C B A, and the
  // last pass changes nothing.
  for (int i = 0; i < n; ++i) parent.GetChild(n - 1)->SetSiblingIndex(i);
}

std::vector<TrafficVehicle*> Traffic::Vehicles() const {
  return gameObject().GetComponentsInChildren<TrafficVehicle>(true);
}

void Traffic::VehicleRemoved() {
  --vehiclesAmount;
  ++shared.removed;
}

void Traffic::Update() {
  if (!GameManager::shared.GameStared) return;
  if (!onlyInit && allowSpawning) {
    interval -= engine::Time::deltaTime();
    // The timer keeps falling while the spawner is full, so once it has run out a freed place is
    // filled on the next Update that may spawn.
    if (interval <= 0 && vehiclesAmount < maxVehicles) {
      interval = engine::Random::Range(minSpawnInterval, maxSpawnInterval);
      Spawn(0);
    }
  }
  if (!startFromDistance) return;
  inter2 += engine::Time::deltaTime();
  if (inter2 < kDistanceCheck) return;
  inter2 = 0;
  Vehicle* truck = Vehicle::Ins();
  if (!truck) return;
  const float d = engine::math::Vector3::Distance(truck->transform().position(), transform().position());
  // The rule works once: coming closer than startingDistance starts the spawner, and going beyond
  // it afterwards ends it for good. A truck that has never been near changes nothing.
  if (d < startingDistance && !startedFromDistance) {
    StartSpawningEnter();
    startedFromDistance = true;
    allowSpawning = true;
  } else if (d > startingDistance && startedFromDistance) {
    allowSpawning = false;
    startFromDistance = false;
    MarkAllForRemoval();
    // The cars are children and go with the spawner, which matters because they hold plain
    // pointers to its spline.
    engine::Destroy(&gameObject());
  }
}

}  // namespace game

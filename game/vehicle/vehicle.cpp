#include "game/vehicle/vehicle.h"

#include <algorithm>

#include "engine/content/content_errors.h"
#include "engine/content/resources.h"
#include "engine/core/input.h"
#include "engine/core/layers.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/ads/pm.h"
#include "game/audio/audio_car.h"
#include "game/progression/upgrades.h"
#include "game/run/finish.h"
#include "game/run/game_manager.h"
#include "game/run/level.h"
#include "game/run/levels_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/add_coin_anim.h"
#include "game/ui/game_panel.h"
#include "game/ui/refill_panel.h"
#include "game/ui/scaler.h"
#include "game/ui/ui.h"
#include "game/vehicle/rear_wheel_drive.h"
#include "game/vehicle/truck_motion.h"

namespace game {

using engine::math::Mathf;
using engine::math::Quaternion;
using engine::math::Vector3;

struct VehicleStatics {
  static bool Register() {
    return engine::StaticState::Register(Vehicle::shared, Vehicle::OnVehicleLoaded, Vehicle::ins_);
  }
};

namespace {

const bool kReset = VehicleStatics::Register();

const auto kReg = engine::ComponentType<Vehicle>("Vehicle")
                      .Field("rigid", &Vehicle::rigid)
                      .Field("trail", &Vehicle::trail)
                      .Field("trail2", &Vehicle::trail2)
                      .Field("wheels", &Vehicle::wheels)
                      .Field("animCoinsTarget", &Vehicle::animCoinsTarget)
                      .Field("trailer2Prefab", &Vehicle::trailer2Prefab)
                      .Field("trailerV1", &Vehicle::trailerV1)
                      .Field("trailerV2", &Vehicle::trailerV2)
                      .Field("truckMass", &Vehicle::truckMass)
                      .Field("trailerMass", &Vehicle::trailerMass)
                      .Field("trailer2Mass", &Vehicle::trailer2Mass)
                      .Field("flatt", &Vehicle::flatt);

constexpr float kAirborne = 0.1f;             // share of wheels on the ground below which we fly
constexpr float kFlyingStartDelay = 3;        // s of run before flights pay
constexpr float kFlyingTick = 0.3f;           // s of air per payment
constexpr int kFlyingMaxCombo = 10;           // payments per flight
constexpr float kFlyingLabelRise = 4;         // m the coin label rises
constexpr float kBelowRoadNoAirCoins = 2;     // m below the road centre where air stops paying
constexpr float kAirCoinsShareOfRoad = 1;     // air coins of a run, in coins of the whole road
constexpr float kRefillOfferInterval = 1;     // s of real time between refill offers
constexpr float kWindow = 5;                  // s of the progress window
constexpr float kRoadRayInterval = 1;         // s between road checks
constexpr float kRoadRayLift = 2;             // m above the truck the rays start
constexpr float kRoadRayAlongTruck = 30;      // m
constexpr float kRoadRayDown = 200;           // m
constexpr int kRoadMisses = 4;                // consecutive misses that lose
constexpr float kGroundCheckInterval = 1.5f;  // s of level time
constexpr float kStallSpeed = 20;             // km/h
constexpr float kStallSeconds = 3;
constexpr float kSlowSpeed = 7;  // km/h
constexpr float kSlowSeconds = 4;
constexpr float kProgressMin = 10;  // m per window
constexpr float kProgressSeconds = 6;
constexpr float kEmptyBrakeSpeed = 25;  // km/h
constexpr float kEmptyBrakeRate = 5;    // 1/s
constexpr float kFlatAngle = -1;        // deg of angleX above which the truck is not climbing
constexpr float kTutorialLoseSeconds = 2;
// m/s backwards that count as rolling back; a truck at rest jitters by far less, both ways.
constexpr float kRollBackSpeed = 0.05f;
constexpr float kSpiritLevelRate = 2;  // 1/s
// A dry tank: the dead engine drags the driveline and the loaded tyres roll hard, so a truck that
// runs dry coasts tens of metres, not hundreds. m/s², and 1/m for the part that grows with v².
constexpr float kDryRolling = 1.0f;
constexpr float kDryDrag = 0.003f;
constexpr float kFlattRate = 3;  // 1/s

Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

// A truck that stopped making way: on an empty tank that is running dry, otherwise a stall.
LoseReason StoppedReason(float fuel) { return fuel <= 0 ? LoseReason::OutOfFuel : LoseReason::Stalled; }

bool FirstDriveTutorial() {
  return Tutorial::IsTutorial() && Tutorial::CurrStep() == TutorialSteps::FirstDrive;
}

}  // namespace

float Vehicle::FlyingCoins(int k, float moreCoinsNormalized) {
  return Upgrades::RoundTo((2 * moreCoinsNormalized + 1) * 100 * static_cast<float>(k), 10);
}

float Vehicle::FlyingPayment(int k, float moreCoinsNormalized, float paid, float cap) {
  return std::min(FlyingCoins(k, moreCoinsNormalized), std::max(0.0f, cap - paid));
}

void Vehicle::Awake() {
  shared.BlockStateVelocityBack = false;
  refillToken_ = RefillPanel::EventRefill.Add([this] { Refill(); });
}

void Vehicle::OnDestroy() { RefillPanel::EventRefill.Remove(refillToken_); }

void Vehicle::Start() {
  if (!rigid) rigid = GetComponent<engine::Rigidbody>();
  if (!rigid) engine::Log::Error("Vehicle '{}' has no body; it cannot drive", gameObject().Path());
  drive = GetComponent<RearWheelDrive>();
  if (!trailer2Prefab.valid() && !trailerV1 && !trailerV2 && rigid) rigid->mass = truckMass;
  shared.SpiritLevel = true;

  engine::Transform& t = transform();
  Level* level = Level::Ins();
  if (level && level->spline.ControlPointCount() >= 2) {
    t.SetPositionAndRotation(level->startPosition, Quaternion::LookRotation(level->spline.GetForward(0)));
  } else if (!level && LevelsManager::Ins()) {
    // The level flow loaded a scene without a Level: the content is wrong, not the run. (Trucks
    // placed in a scene of their own, like the line-up, just stand.)
    engine::ContentErrors::Report(
        "truck '{}': the level scene has no Level with a road to start on; it stays where it is",
        gameObject().Path());
  } else {
    engine::Log::Error(
        "Vehicle: no level road to start on; the truck stays where it is");  // the level said why
  }
  startPosition = t.position();

  shared.groundedNormalized = 0;
  shared.distance5sec = 100;
  shared.totalDistance = 0;
  if (rigid) rigid->SetIsKinematic(true);
  if (trail) trail->SetIsKinematic(true);

  ins_ = this;
  prevPos = t.position();

  if (trailerV2) trailerV2->SetActive(false);
  if (Upgrades::IsNextGameStage()) AddNextTrailer();
  OnVehicleLoaded.Invoke();
}

void Vehicle::AddNextTrailer() {
  if (!rigid) return;
  const float m = nextGameLoopMassMul;
  if (!trailer2Prefab.valid() && !trailerV1 && !trailerV2) {
    // The body stands for the whole rig.
    rigid->mass = (rigid->mass + trailerMass + trailer2Mass) * m;
  } else if (trailer2Prefab.valid()) {
    engine::GameObject* go = engine::Instantiate(trailer2Prefab, &transform());
    if (!go) {
      engine::Log::Error("Vehicle: cannot create the second trailer '{}'", trailer2Prefab.path);
      return;
    }
    trail2 = go->GetComponentInChildren<engine::Rigidbody>();
    if (auto* joint = go->GetComponentInChildren<engine::Joint>()) joint->SetConnectedBody(trail.get());
    if (trail2) trail2->SetIsKinematic(false);
    rigid->mass = truckMass * m;
    if (trail) trail->mass = trailerMass * m;
    if (trail2) trail2->mass = trailer2Mass * m;
  } else {
    // The longer model: its weight is shared between the two bodies by their own masses.
    if (trailerV1) trailerV1->SetActive(false);
    if (trailerV2) trailerV2->SetActive(true);
    rigid->mass = (rigid->mass + trailer2Mass * truckMass / (truckMass + trailerMass)) * m;
    if (trail) trail->mass = (trail->mass + trailer2Mass * trailerMass / (trailerMass + truckMass)) * m;
  }
}

void Vehicle::PauseVehicle(bool pause) {
  if (pause == pauseVehicle) return;
  pauseVehicle = pause;
  if (pause) {
    if (rigid) rigidVel = rigid->velocity();
    if (trail) trailVel = trail->velocity();
  } else {
    if (rigid) rigid->SetVelocity(rigidVel);
    if (trail) trail->SetVelocity(trailVel);
  }
}

void Vehicle::Refill() {
  shared.distance5sec = 100;
  distance5secTimer = 0;
  tmpDistance5sec = 0;
  slowSpeed = 0;
  noRoadCounter = 0;
  speedConditionTime = 0;
  distance5SecConditionTime = 0;
  rayInterval = 1;
  shared.BlockStateVelocityBack = false;
}

void Vehicle::Update() {
  Measure();
  if (GameManager::RunLive()) RunChecks();
  prevPos = transform().position();
}

void Vehicle::Measure() {
  const bool frozen = !GameManager::shared.GameStared;
  if (rigid) rigid->SetIsKinematic(frozen);
  if (trail) trail->SetIsKinematic(frozen);

  const engine::Transform& t = transform();
  shared.angleY = Vector3::SignedAngle(t.forward(), Vector3::forward(), Vector3::right());
  shared.angleYNormalized = Mathf::Clamp(shared.angleY / 90, -1.0f, 1.0f);
  shared.angleX = Vector3::SignedAngle(Vector3::up(), t.up(), Vector3::right());
  shared.speed = rigid ? rigid->velocity().magnitude() * TruckMotion::kKmh : 0;
  shared.speedNormalized = Mathf::Clamp01(shared.speed / 60);
  shared.speedNormalized150 = Mathf::Clamp01(shared.speed / 150);

  int grounded = 0;
  for (auto& w : wheels)
    if (w && w->isGrounded()) ++grounded;
  shared.groundedNormalized =
      wheels.empty() ? 0 : static_cast<float>(grounded) / static_cast<float>(wheels.size());
}

void Vehicle::Lose(LoseReason reason) {
  if (GameManager* gm = GameManager::Ins()) {
    gm->GameOver(false, reason);
  } else {
    engine::Log::Error("Vehicle: no GameManager to end the run");
  }
}

void Vehicle::RunChecks() {
  const float dt = engine::Time::deltaTime();
  const bool pressing = engine::Input::anyKey();

  const float now = engine::Time::realtimeSinceStartup();
  if (now > refillInterval) {
    refillInterval = now + kRefillOfferInterval;
    if (PM::IsRefillVideo()) {
      if (GameManager* gm = GameManager::Ins()) gm->TryShowRefill();
    }
  }

  FlyingCoinsStep(dt);
  if (DistanceStep(dt)) return;
  // The tank is a stored value: read it once a frame.
  float fuel = Upgrades::CurrentFuel();
  if (FuelStep(pressing, dt, fuel)) return;

  if (!Tutorial::IsTutorial()) {
    if (RoadCheck(dt)) return;
    if (pressing) noRoadCounter = 0;
    if (shared.totalDistance > kChecksAfterDistance) {
      if (GroundCheck()) return;

      if (shared.speed < kStallSpeed && shared.angleX > kFlatAngle && fuel <= 0) {
        slowSpeed += dt;
        if (slowSpeed > kStallSeconds) return Lose(LoseReason::OutOfFuel);
      } else {
        slowSpeed = 0;
      }

      if (shared.speed < kSlowSpeed) {
        speedConditionTime += dt;
        if (speedConditionTime >= kSlowSeconds) return Lose(StoppedReason(fuel));
      } else {
        speedConditionTime = 0;
      }
      if (pressing) speedConditionTime = 0;

      noKeyTime = shared.speed < kStallSpeed ? noKeyTime + dt : 0;
      if (pressing) noKeyTime = 0;
      if (GamePanel* panel = GamePanel::Instance())
        if (Scaler* scaler = panel->restartButtonScaler.get()) scaler->animated = RestartHint();

      if (shared.distance5sec < kProgressMin) {
        distance5SecConditionTime += dt;
        if (distance5SecConditionTime >= kProgressSeconds) return Lose(StoppedReason(fuel));
      } else {
        distance5SecConditionTime = 0;
      }
    }
    if (fuel <= 0 && shared.speed < kEmptyBrakeSpeed && shared.angleX > kFlatAngle)
      TruckMotion::BrakeHorizontal(rigid.get(), kEmptyBrakeRate, dt);
  } else if (fuel <= 0) {
    tutorialTimer += dt;
    TruckMotion::BrakeHorizontal(
        rigid.get(),
        TruckMotion::DistanceToFinish(transform().position()) < TruckMotion::kTutorialNearFinish ? 2.0f
                                                                                                 : 0.5f,
        dt);
    if (tutorialTimer >= kTutorialLoseSeconds) return Lose(LoseReason::OutOfFuel);
  }
}

bool Vehicle::FlyingCoinsStep(float dt) {
  if (GameManager::shared.timeFromStart < kFlyingStartDelay) return false;
  if (shared.groundedNormalized >= kAirborne) {
    flyginTime = 0;
    flyingCombo = 0;
    return false;
  }
  // Only air above the road pays: a truck falling into a chasm or flung beside the road is not
  // jumping.
  if (!OverTheRoad()) return false;
  flyginTime += dt;
  if (flyginTime >= kFlyingTick && flyingCombo < kFlyingMaxCombo) {
    flyginTime = 0;
    const int k = ++flyingCombo;
    // Air time never pays more in a run than driving the whole road does; the combo still counts.
    coins = FlyingPayment(k, Upgrades::MoreCoinsNormalized(), flyingCoinsPaid, AirCoinsCap());
    if (coins <= 0) return false;
    // A busy label pool loses this payment; the combo still counts.
    AddCoinAnim* label = UI::Ins() ? UI::Ins()->GetAddCoinAnim() : nullptr;
    if (label) {
      flyingCoinsPaid += coins;
      coinAnim = &label->gameObject();
      engine::GameObject* target = animCoinsTarget.get();
      label->Show(coins, target, target ? target->transform().position() : transform().position(),
                  kFlyingLabelRise);
    }
  }
  return false;
}

bool Vehicle::OverTheRoad() const {
  if (RearWheelDrive::shared.distanceToRoad >= kOnRoadDistance) return false;
  Level* level = Level::Ins();
  if (!level || level->spline.ControlPointCount() < 2) return true;
  return transform().position().y >=
         level->spline.GetPoint(RearWheelDrive::shared.progress).y - kBelowRoadNoAirCoins;
}

float Vehicle::AirCoinsCap() const {
  Level* level = Level::Ins();
  if (!level || level->spline.ControlPointCount() < 2) return 0;
  return level->spline.length * Upgrades::shared.calculateMoreCoins * kAirCoinsShareOfRoad;
}

bool Vehicle::DistanceStep(float dt) {
  const Vector3 pos = transform().position();
  const float d = Vector3::Distance(Flat(prevPos), Flat(pos));
  deltaDist = d;
  if (RearWheelDrive::shared.distanceToRoad < kOnRoadDistance) {
    shared.totalDistance += d;
    coins = d * Upgrades::shared.calculateMoreCoins;
    Upgrades::shared.LevelCoins += coins;
  } else if (RearWheelDrive::shared.distanceToRoad > kOffRoadLoseDistance) {
    Lose(LoseReason::OffRoad);
    return true;
  } else if (Level* level = Level::Ins(); level && pos.y < level->spline.minY - kBelowRoadLose) {
    Lose(LoseReason::Fell);
    return true;
  }
  distance5secTimer += dt;
  tmpDistance5sec += d;
  if (distance5secTimer >= kWindow) {
    shared.distance5sec = tmpDistance5sec;
    distance5secTimer = 0;
    tmpDistance5sec = 0;
  }
  return false;
}

bool Vehicle::FuelStep(bool pressing, float dt, float& fuel) {
  if (!GameManager::shared.GameWin && !GameManager::shared.GameLose && fuel <= 0 && rigid) {
    const Vector3 ahead = Flat(shared.ForwardPointDirecton).normalized();
    if (Vector3::Dot(Flat(rigid->velocity()), ahead) < -kRollBackSpeed && !shared.BlockStateVelocityBack) {
      if (AudioCar* car = AudioCar::Ins(); car && car->noFuelEngine) car->noFuelEngine->Play();
      Lose(LoseReason::OutOfFuel);
      return true;
    }
  }
  if (pressing) {
    shared.ApplyForce = fuel > 0;  // the tank as the frame began
    if (FirstDriveTutorial()) {
      const float toFinish = TruckMotion::DistanceToFinish(transform().position());
      fuel -= (toFinish < TruckMotion::kTutorialNearFinish ? 2.0f : 1.0f) * dt;
      if (toFinish < TruckMotion::kTutorialAtFinish) fuel = 0;
    } else {
      fuel -= dt;  // one unit per second held
    }
    // The stored tank is never negative: empty is 0, however long the player holds on.
    fuel = std::max(fuel, 0.0f);
    Upgrades::SetCurrentFuel(fuel, engine::Durability::Periodic);
  } else {
    shared.ApplyForce = false;
  }
  return false;
}

bool Vehicle::RoadCheck(float dt) {
  rayInterval -= dt;
  if (rayInterval >= 0) return false;
  rayInterval = kRoadRayInterval;
  const engine::Transform& t = transform();
  const Vector3 origin = t.position() + Vector3::up() * kRoadRayLift;
  const std::uint32_t road = 1u << engine::layers::Road;
  engine::RaycastHit hit;
  const bool below = engine::Physics::Raycast(origin, -t.up(), kRoadRayAlongTruck, road, hit) ||
                     engine::Physics::Raycast(origin, Vector3::down(), kRoadRayDown, road, hit);
  noRoadCounter = below ? 0 : noRoadCounter + 1;
  if (noRoadCounter >= kRoadMisses) {
    Lose(LoseReason::OffRoad);
    return true;
  }
  return false;
}

bool Vehicle::GroundCheck() {
  const float now = engine::Time::timeSinceLevelLoad();
  if (now <= checkGroundTime) return false;
  checkGroundTime = now + kGroundCheckInterval;
  if (!drive) return false;
  for (auto& w : drive->wheels) {
    if (!w || !w->GetGroundHit(wheelHit) || !wheelHit.collider) continue;
    if (wheelHit.collider->gameObject().layer() == engine::layers::EndGame) {
      Lose(LoseReason::OffRoad);
      return true;
    }
  }
  return false;
}

void Vehicle::DryResistance(engine::Rigidbody* body, float dt) {
  if (!body || dt <= 0) return;
  const Vector3 v = body->velocity();
  const float speedMs = v.magnitude();
  if (speedMs < 1e-3f) return;
  // Never more than stops the body in this step: resistance does not push backwards.
  const float a = std::min(DryDeceleration(speedMs), speedMs / dt);
  body->AddForce(v * (-a / speedMs), engine::ForceMode::Acceleration);
}

float Vehicle::DryDeceleration(float speedMs) { return kDryRolling + kDryDrag * speedMs * speedMs; }

void Vehicle::FixedUpdate() {
  if (pauseVehicle) {
    if (rigid) rigid->Sleep();
    if (trail) trail->Sleep();
    if (trail2) trail2->Sleep();
    return;
  }
  if (!GameManager::shared.GameStared || GameManager::shared.GameWin || GameManager::shared.GameLose ||
      !rigid)
    return;
  const float dt = engine::Time::deltaTime();
  if (shared.groundedNormalized > kAirborne && Upgrades::CurrentFuel() <= 0) {
    for (engine::Rigidbody* body : {rigid.get(), trail.get(), trail2.get()}) DryResistance(body, dt);
  }
  const Quaternion rot = rigid->rotation();
  const Vector3 e = rot.eulerAngles();
  if (shared.SpiritLevel && shared.groundedNormalized > kAirborne) {
    rigid->MoveRotation(Quaternion::Lerp(rot, Quaternion::Euler(e.x, e.y, 0), kSpiritLevelRate * dt));
  } else if (flatt && shared.groundedNormalized < kAirborne) {
    rigid->MoveRotation(Quaternion::Lerp(rot, Quaternion::Euler(0, e.y, 0), kFlattRate * dt));
  }
}

}  // namespace game

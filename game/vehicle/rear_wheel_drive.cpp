/*
 * Each physics step of a started run first updates road progress and steering, then takes one of
 * three paths: roll-out after a win, a stop after a loss, or normal driving. Normal driving reads
 * the throttle flag and slope that Vehicle publishes in its shared state, and in return this code
 * publishes the road point ahead and the distance to the road. Every path writes both motor and
 * brake torque to all wheels, so nothing lingers from the step before.
 */
#include "game/vehicle/rear_wheel_drive.h"

#include <cmath>

#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/progression/upgrades.h"
#include "game/road/hermit_spline.h"
#include "game/run/finish.h"
#include "game/run/game_manager.h"
#include "game/run/level.h"
#include "game/run/tutorial.h"
#include "game/vehicle/truck_motion.h"
#include "game/vehicle/vehicle.h"

namespace game {

using engine::math::Mathf;
using engine::math::Vector3;

namespace {

const bool kReset = engine::StaticState::Register(RearWheelDrive::shared);

const auto kReg = engine::ComponentType<RearWheelDrive>("RearWheelDrive")
                      .Field("wheels", &RearWheelDrive::wheels)
                      .Field("maxAngle", &RearWheelDrive::maxAngle)
                      .Field("rigid", &RearWheelDrive::rigid)
                      .Field("vehicle", &RearWheelDrive::vehicle)
                      .Field("particles", &RearWheelDrive::particles);

constexpr float kEffectsAfter = 1;           // s of run before exhaust and dust show
constexpr float kRollOutBrakeRate = 12;      // 1/s once the truck passed the finish target
constexpr float kRollOutStopAfter = 1;       // s of braking before the truck stands
constexpr float kSlopeFullAngle = 45;        // deg at which the slope help is complete
constexpr float kHoldingSpeed = 30;          // km/h below which a released truck is held on a slope
constexpr float kHoldingFactor = 3;          // × MinTorque × slope share, as brake torque
constexpr float kHoldingEngageSpeed = 0.3f;  // m/s up the road below which the hold brakes

// Only the vertical part: a brake that leaves falling to gravity.
Vector3 KeepVertical(const Vector3& v) { return {0, v.y, 0}; }

}  // namespace

void RearWheelDrive::Awake() {
  shared.eachDimensionClosestPoint = false;
  // Set both ways: a second-pass player replaying a first-pass level gets first-pass torque.
  shared.nextGameLoopTorqueMul = Upgrades::IsNextGameStage() ? 2.0f : 1.0f;
  shared.distanceToRoad = 0;
}

void RearWheelDrive::Start() {
  if (!rigid) rigid = GetComponent<engine::Rigidbody>();
  Vehicle::shared.ApplyForce = false;
  // Steering can only raise the shared progress, so it has to be put back to the level's start
  // here.
  if (Level* level = Level::Ins()) shared.progress = level->startP;
  ParticleState(false);
}

// Returns null without a level or with fewer than two control points; steering then stays straight
// and progress is left alone.
const HermitSpline* RearWheelDrive::Spline() {
  if (!spline) spline = Level::Ins();
  Level* level = spline.get();
  return level && level->spline.ControlPointCount() >= 2 ? &level->spline : nullptr;
}

float RearWheelDrive::Speed() const { return rigid ? rigid->velocity().magnitude() * TruckMotion::kKmh : 0; }

float RearWheelDrive::CalculateSteering() {
  const HermitSpline* s = Spline();
  if (!s) return 0;
  const float d = s->delta;
  const Vector3 pos = transform().position();
  // The search starts at the last progress and the maximum keeps it from falling, so a truck that
  // rolls back keeps its furthest point and its steering target stays ahead.
  shared.progress = std::max(shared.progress, s->FindProgress(pos, shared.progress, kSearchWindow,
                                                              shared.eachDimensionClosestPoint, 1));
  closestPoint = s->GetPoint(shared.progress);
  Vehicle::shared.ForwardPoint = s->GetPoint(shared.progress + kForwardPoint * d);
  Vehicle::shared.ForwardPointDirecton = s->GetForward(shared.progress + kForwardPoint * d, d);
  // Heights are zeroed so that a jump high above the road does not count as leaving it.
  shared.distanceToRoad = Vector3::Distance({closestPoint.x, 0, closestPoint.z}, {pos.x, 0, pos.z});
  return SteerAngle(s->GetPoint(shared.progress + kSteerPoint * d));
}

// Scales the full angle by the sideways share of the direction to the point. A target at (5, 0,
// 12) in truck space is 13 m away, so 30 · 5/13 steers about 11.5 degrees. A point at the truck's
// origin has no direction and gives 0.
float RearWheelDrive::SteerAngle(const Vector3& pos) const {
  const Vector3 r = transform().InverseTransformPoint(pos);
  const float len = r.magnitude();
  if (len < 1e-6f) return 0;
  const Vector3 rel = r / len;
  return maxAngle * rel.x;
}

void RearWheelDrive::ApplyTorque(float t) {
  for (auto& w : wheels)
    if (w) w->motorTorque = t;
}

void RearWheelDrive::ApplySteer(float steerAngle) {
  // A wheel's place on the truck does not change while it drives: which wheels are ahead of the
  // origin is kept instead of carrying every wheel through the hierarchy each step.
  bool stale = steered_.size() != wheels.size() || steeredHierarchy_ != world().hierarchyVersion();
  // Comparing the pointer and local position catches a wheel that was swapped or moved without a
  // change in list size or hierarchy version.
  for (std::size_t i = 0; !stale && i < wheels.size(); ++i)
    stale = steered_[i].wheel != wheels[i].get() ||
            (wheels[i] && !(wheels[i]->transform().localPosition() == steered_[i].local));
  if (stale) {
    const engine::Transform& root = transform();
    steered_.clear();
    for (auto& w : wheels) {
      const bool ahead = w && root.InverseTransformPoint(w->transform().position()).z > 0;
      // Empty slots get an entry too, because steered_ and wheels are read by the same index.
      steered_.push_back({w.get(), w ? w->transform().localPosition() : Vector3{}, ahead});
    }
    steeredHierarchy_ = world().hierarchyVersion();
  }
  for (std::size_t i = 0; i < wheels.size(); ++i)
    if (wheels[i] && steered_[i].ahead) wheels[i]->steerAngle = steerAngle;
}

void RearWheelDrive::ParticleState(bool state) {
  emission = state && GameManager::shared.timeFromStart >= kEffectsAfter;
  for (auto& p : particles)
    if (p) p->enableEmission = emission;
}

void RearWheelDrive::FixedUpdate() {
  if (!GameManager::shared.GameStared) return;
  const float dt = engine::Time::deltaTime();
  // Runs before the branches so that progress and the published road points stay current after a
  // win or loss as well; the roll-out then overwrites the angle.
  ApplySteer(CalculateSteering());
  if (GameManager::shared.GameWin) {
    RollOut(dt);
  } else if (GameManager::shared.GameLose) {
    if (rigid) rigid->SetVelocity(KeepVertical(rigid->velocity()));
    torque = 0;
    ApplyTorque(0);
    ApplyBrake(0);
    ParticleState(false);
  } else {
    Drive(dt);
  }
}

// Drives toward the target until the distance stops shrinking, then brakes for good. Without a
// finish the target is the truck itself: the first step stores distance 0, the second finds no
// improvement, and braking starts on the third.
void RearWheelDrive::RollOut(float dt) {
  Finish* finish = Finish::Ins();
  const Vector3 target =
      finish ? (finish->target ? finish->target->transform().position() : finish->FinishPosition())
             : transform().position();
  if (!stopFinishing) {
    ApplySteer(SteerAngle(target));
    torque = shared.nextGameLoopTorqueMul * kFinishTorque;
  } else {
    torque = 0;
    TruckMotion::BrakeHorizontal(rigid.get(), kRollOutBrakeRate, dt);
    Vehicle* v = vehicle ? vehicle.get() : Vehicle::Ins();
    if (v && v->trail) TruckMotion::BrakeHorizontal(v->trail.get(), kRollOutBrakeRate, dt);
    finishingTime += dt;
    // Proportional braking only approaches zero, so after a second the remaining horizontal speed
    // is removed outright.
    if (finishingTime > kRollOutStopAfter && rigid) rigid->SetVelocity(KeepVertical(rigid->velocity()));
  }
  ApplyTorque(torque);
  ApplyBrake(0);
  const float dist = Vector3::Distance(transform().position(), target);
  if (dist >= finishDistance) {
    stopFinishing = true;  // past the closest approach
  } else {
    finishDistance = dist;
  }
  ParticleState(true);
}

// Torque is settled in layers, and later ones win: the plain throttle value, then the tutorial
// step's rule, then either the start push or the slope help. The holding brake starts at 0 each
// step, so it lets go as soon as its conditions fail.
void RearWheelDrive::Drive(float dt) {
  const bool force = Vehicle::shared.ApplyForce;
  const float base = Upgrades::shared.calculateTorque;
  torque = force ? base : 0;
  float holding = 0;
  ParticleState(force);

  if (Tutorial::IsTutorial()) {
    switch (Tutorial::CurrStep()) {
      case TutorialSteps::FirstDrive: {
        const float toFinish = TruckMotion::DistanceToFinish(transform().position());
        if (force) {
          torque = base * 1.5f;
        } else {
          TruckMotion::BrakeHorizontal(rigid.get(), toFinish < TruckMotion::kTutorialNearFinish ? 2.0f : 0.5f,
                                       dt);
        }
        // Checked after the throttle branch, so this close to the finish the truck is braked even
        // while the player presses.
        if (toFinish < TruckMotion::kTutorialAtFinish) {
          torque = 0;
          TruckMotion::BrakeHorizontal(rigid.get(), 4, dt);
        }
        break;
      }
      case TutorialSteps::SecondDrive:
        torque = force ? base * 2 : 0;
        break;
      case TutorialSteps::TwoMountains:
        torque = force ? base * 3 : 0;
        break;
      default:
        break;
    }
  }

  Vehicle* v = Vehicle::Ins();
  const bool nearStart =
      v && Vector3::Distance(transform().position(), v->startPosition) < kStartPushDistance;
  if (force && nearStart && Speed() < kStartPushSpeed) {
    // Replaces the torque, tutorial boost included, and skips the slope help: 4000 per wheel, or
    // 8000 in the next game stage.
    torque = shared.nextGameLoopTorqueMul * kStartPushTorque;
  } else if (Vehicle::shared.angleX < 0) {
    // Negative angleX means the nose is up. At -22.5 degrees xAngle is 0.5, so the torque
    // multiplier is 1.75 at engine level factor 0 and 1.25 at factor 1: weaker engines get more
    // help.
    xAngle = Mathf::Clamp01(std::fabs(Vehicle::shared.angleX) / kSlopeFullAngle);
    torqueAngleMultiplier =
        Mathf::Lerp(1, Mathf::Lerp(2.5f, 1.5f, GameManager::shared.engineLevelFactor), xAngle);
    if (force) {
      torque *= torqueAngleMultiplier;
    } else if (Vehicle::shared.speed < kHoldingSpeed && Upgrades::CurrentFuel() > 0) {
      // The hold is a brake, engaged once the truck stops climbing: it keeps a released truck
      // from rolling back but can never push it up the hill, and a dry engine holds nothing.
      if (UphillSpeed() <= kHoldingEngageSpeed) holding = Upgrades::MinTorque() * xAngle * kHoldingFactor;
    }
  }
  ApplyTorque(torque);
  ApplyBrake(holding);
}

// Negative while the truck rolls back, which also passes the holding test. Without a body it reads
// as standing still.
float RearWheelDrive::UphillSpeed() const {
  return rigid ? engine::math::Vector3::Dot(rigid->velocity(), transform().forward()) : 0;
}

void RearWheelDrive::ApplyBrake(float brake) {
  brakeTorque = brake;
  for (auto& w : wheels)
    if (w) w->brakeTorque = brake;
}

}  // namespace game

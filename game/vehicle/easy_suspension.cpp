/*
 * Waking fixes the damping ratio for this truck, gathers its wheel colliders and subscribes to the
 * run-start event. Start then tries to set the springs, and FixedUpdate repeats the attempt until
 * every wheel reports a sprung mass, after which it does nothing. Grip takes a separate path: it
 * is set in Start and again on each run-start event, so it picks up upgrades without touching the
 * springs.
 */
#include "game/vehicle/easy_suspension.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/physics/wheel_collider.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"

namespace game {

using engine::math::Mathf;

namespace {
const auto kReg = engine::ComponentType<EasySuspension>("EasySuspension")
                      .Field("naturalFrequency", &EasySuspension::naturalFrequency)
                      .Field("dampingRatio", &EasySuspension::dampingRatio)
                      .Field("setSuspensionDistance", &EasySuspension::setSuspensionDistance)
                      .Field("baseStiffnes", &EasySuspension::baseStiffnes)
                      .Field("nextGameLoppStiffnes", &EasySuspension::nextGameLoppStiffnes)
                      .Field("maxDampingOnStart", &EasySuspension::maxDampingOnStart)
                      .Field("startDamping", &EasySuspension::startDamping)
                      .Field("endDamping", &EasySuspension::endDamping)
                      .Field("setSuspenctionManually", &EasySuspension::setSuspenctionManually)
                      .Field("suspencionValue", &EasySuspension::suspencionValue);
constexpr float kEngineLevelRange = 150;
}  // namespace

// The beginner rule beats the manual one, and the floor comes last, so the default 0.8 ends up as
// 1.2. With manual tuning from 1.2 to 2.0, engine level 75 is halfway to 150 and gives 1.6.
float EasySuspension::ChooseDampingRatio(int winnings, int engineLevel) const {
  float ratio = dampingRatio;
  if (maxDampingOnStart && winnings < kBeginnerWins) {
    ratio = kBeginnerDampingRatio;
  } else if (setSuspenctionManually) {
    ratio = Mathf::Lerp(startDamping, endDamping,
                        Mathf::Clamp01(static_cast<float>(engineLevel) / kEngineLevelRange));
  }
  return std::max(kMinDampingRatio, ratio);
}

void EasySuspension::Awake() {
  dampingRatio = ChooseDampingRatio(GameManager::WinningsCounter(), Upgrades::EngineLevel());
  wheels.clear();
  for (auto* w : gameObject().GetComponentsInChildren<engine::WheelCollider>(false)) wheels.emplace_back(w);
  startedToken_ = GameManager::EventGameStarted.Add([this] { SetFrictions(); });
}

// The handler captures this component, so it must not stay registered after the component is gone.
void EasySuspension::OnDestroy() { GameManager::EventGameStarted.Remove(startedToken_); }

void EasySuspension::Start() {
  springsPending_ = !ApplySprings();
  SetFrictions();
}

void EasySuspension::FixedUpdate() {
  if (springsPending_) springsPending_ = !ApplySprings();
}

bool EasySuspension::ApplySprings() {
  const float g = engine::Physics::gravity().magnitude();
  bool all = true;
  for (auto& w : wheels) {
    if (!w) continue;
    const float m = w->sprungMass();
    // A wheel without a mass would get a zero spring. It is skipped and the result turns false, so
    // the whole pass runs again next step.
    if (m <= 0) {
      all = false;
      continue;
    }
    // Mass cancels out of the travel below, leaving g / (t·ω²): with t = 0.5 and ω = 10 that is
    // about 0.2 m.
    const float t = w->suspensionSpring.targetPosition;
    // k = m·ω², damper = ζ·2·√(k·m): the same ride for any share of the truck's weight.
    const float k = m * naturalFrequency * naturalFrequency;
    w->suspensionSpring.spring = k;
    w->suspensionSpring.damper = dampingRatio * 2 * std::sqrt(k * m);
    w->forceAppPointDistance = 0;
    // Travel such that the static load sits the wheel at its target position.
    if (t > 0 && setSuspensionDistance) w->suspensionDistance = m * g / (t * k);
    // Comes last so that the manual travel replaces the derived one.
    if (setSuspenctionManually) w->suspensionDistance = suspencionValue;
  }
  return all;
}

void EasySuspension::SetFrictions() {
  float s = Upgrades::IsNextGameStage() ? nextGameLoppStiffnes : baseStiffnes;
  s += Upgrades::Stiffnes();
  for (auto& w : wheels) {
    if (!w) continue;
    w->sidewaysFriction.stiffness = s;
    w->forwardFriction.stiffness = s;
  }
}

}  // namespace game

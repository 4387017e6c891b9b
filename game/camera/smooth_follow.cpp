/*
 * Drives the follow camera in LateUpdate. Each frame first settles the distance, then the offset
 * direction, then the wanted position built from both, and finally eases the real transform toward
 * that position and turns it to a point ahead of the truck. Camera zones change only the goals and
 * rates, through SetOffset, while a newly loaded truck places the camera at once. The end of a run
 * switches the distance goal, and reaching it latches a flag that stops the normal movement and,
 * after a win, hands over to Orbit.
 */
#include "game/camera/smooth_follow.h"

#include <cmath>

#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/math_json.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "game/camera/arch_clearance.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/level.h"
#include "game/run/tutorial.h"
#include "game/ui/refill_panel.h"
#include "game/ui/tutorial_panel.h"
#include "game/vehicle/vehicle.h"

namespace game {

using engine::math::Mathf;
using engine::math::Quaternion;
using engine::math::Vector3;

// A friend of SmoothFollow, since the instance reference it registers for reset is private.
struct SmoothFollowStatics {
  static bool Register() { return engine::StaticState::Register(SmoothFollow::ins_); }
};

namespace {

const bool kReset = SmoothFollowStatics::Register();

const auto kReg = engine::ComponentType<SmoothFollow>("SmoothFollow")
                      .Field("target", &SmoothFollow::target)
                      .Field("camera", &SmoothFollow::camera)
                      .Field("offset", &SmoothFollow::offset)
                      .Field("offsetSpeed", &SmoothFollow::offsetSpeed)
                      .Field("minDistance", &SmoothFollow::minDistance)
                      .Field("maxDistance", &SmoothFollow::maxDistance)
                      .Field("distance", &SmoothFollow::distance)
                      .Field("tutorialDis", &SmoothFollow::tutorialDis)
                      .Field("endDistance", &SmoothFollow::endDistance)
                      .Field("nextLoopDistMul", &SmoothFollow::nextLoopDistMul)
                      .Field("minForwDist", &SmoothFollow::minForwDist)
                      .Field("maxForwDist", &SmoothFollow::maxForwDist);

engine::GameObject* TruckObject() {
  Vehicle* v = Vehicle::Ins();
  return v ? &v->gameObject() : nullptr;
}

// The truck body's forward; the followed object's when the body is missing.
Vector3 TruckForward(const engine::GameObject& target) {
  if (Vehicle* v = Vehicle::Ins())
    if (v->rigid) return v->rigid->transform().forward();
  return target.transform().forward();
}

}  // namespace

void SmoothFollow::Awake() {
  if (Upgrades::IsNextGameStage()) {
    minDistance *= nextLoopDistMul;
    maxDistance *= nextLoopDistMul;
  }
  // Starting with the goal equal to the current offset keeps the camera from drifting before the
  // first zone sets a new one.
  offsetTarget = offset;
  if (!camera) camera = GetComponent<engine::Camera>();
  ins_ = this;
  loadedToken = Vehicle::OnVehicleLoaded.Add([this] { VehicleLoaded(); });
  refillToken = RefillPanel::EventRefill.Add([this] { Refill(); });
}

// Both callbacks capture `this`, so they must be removed before the object goes away.
void SmoothFollow::OnDestroy() {
  Vehicle::OnVehicleLoaded.Remove(loadedToken);
  RefillPanel::EventRefill.Remove(refillToken);
}

// Only goals and rates are stored here; `offset` itself moves over the following frames in
// UpdateOffset, so a zone does not make the camera jump.
void SmoothFollow::SetOffset(const Vector3& offsetTarget_, float offsetSpeed_, bool newMethod_,
                             bool followMethod_, float movingDamp_, float distanceFactor_) {
  offsetTarget = offsetTarget_;
  offsetSpeed = offsetSpeed_;
  newMethod = newMethod_;
  followMethod = followMethod_;
  movingDamp = movingDamp_;
  distanceFactor = distanceFactor_;
}

void SmoothFollow::VehicleLoaded() {
  engine::GameObject* truck = TruckObject();
  if (!truck) return;
  target = truck;
  // Taken directly rather than eased, and already scaled if Awake applied nextLoopDistMul.
  distance = minDistance;
  engine::Transform& t = transform();
  const Vector3 p = truck->transform().position();
  t.SetPosition(p + offset.normalized() * distance);
  t.LookAt(p);
  if (camera)
    if (Level* level = Level::Ins()) camera->farClipPlane = level->cameraDistance;
}

void SmoothFollow::Refill() { rotating_ = false; }

void SmoothFollow::UpdateDistance(float sdt) {
  if (ending_) {
    const TutorialSteps step = Tutorial::CurrStep();
    const bool tutorialPullBack =
        (Tutorial::IsTutorial() && step == TutorialSteps::FirstDrive) || step == TutorialSteps::BuyFuel;
    distance = Mathf::Lerp(distance, tutorialPullBack ? maxDistance : endDistance, 3 * sdt);
    // Easing only approaches its goal, so a tolerance decides the arrival. The flag then stays set
    // until Refill clears it.
    if (std::fabs(distance - endDistance) < kRotatingDistance) rotating_ = true;
    return;
  }
  // An empty tank holds the distance until the run ends.
  if (!(Upgrades::CurrentFuel() > 0)) return;
  float desired = tutorialDis;
  if (!Tutorial::IsTutorial()) {
    const float far = followMethod ? 0.85f * maxDistance : maxDistance;
    // With distances 10 and 15, factor 1 and half speed this gives 12.5; in road-aligned mode the
    // far end is 12.75, which gives 11.375.
    desired = Mathf::Lerp(minDistance, far, Vehicle::shared.speedNormalized) * distanceFactor;
  }
  distance = Mathf::Lerp(distance, desired, 2 * sdt);
}

void SmoothFollow::UpdateOffset(float dt) {
  if (followMethod) {
    // Behind the road ahead rather than the truck, pitched down a fixed 10 to 11 degrees.
    Vector3 e = Quaternion::LookRotation(Vehicle::shared.ForwardPointDirecton, Vector3::up()).eulerAngles();
    e.x = Mathf::Clamp(e.x, 10.0f, 11.0f);
    eulerAngle_ = e;
    // Eased here and again in UpdateTargetVector, where `offset` follows this vector, so bends in
    // the road reach the camera softened twice.
    offset2Tmp = Vector3::Lerp(offset2Tmp, Quaternion::Euler(e) * offsetTarget, dt * offsetSpeed);
  } else if (newMethod) {
    // Both inputs are unit vectors and the length change is 0, so only the direction moves, by a
    // bounded step per frame. The plain blend below instead covers a share of the remaining
    // difference, so it starts fast and slows down.
    offset =
        Vector3::RotateTowards(offset.normalized(), offsetTarget.normalized(), dt * offsetSpeed * 0.125f, 0);
  } else {
    offset = Vector3::Lerp(offset, offsetTarget, dt * 0.5f * offsetSpeed);
  }
}

void SmoothFollow::UpdateTargetVector(float dt) {
  const Vector3 p = target->transform().position();
  if (followMethod) {
    offset = Vector3::Lerp(offset, offset2Tmp, dt * offsetSpeed);
    targetVector = p + offset.normalized() * distance;
    if (targetVector.y < p.y + kRoadAlignedMinHeight)
      targetVector.y = Mathf::Lerp(targetVector.y, p.y + kRoadAlignedMinHeight, 4 * dt);
  } else {
    targetVector = p + offset.normalized() * distance;
  }
  // Applied last so that the arch clearance holds for both offset modes.
  targetVector = ArchClearance::Lift(targetVector);
}

// Circles by stepping sideways along the camera's own right after facing the aim point, then
// pulling the result back to `distance` from the truck; without that pull the sideways steps would
// widen the circle. `angle` is the sideways speed, eased toward kOrbitSpeed so that the circling
// starts gently.
void SmoothFollow::Orbit(float dt, float sdt) {
  engine::Transform& t = transform();
  const Vector3 p = target->transform().position();
  t.LookAt(fwd);
  t.Translate(Vector3::right() * (sdt * angle), engine::Space::Self);
  if (t.position().y < p.y + kOrbitMinHeight) t.Translate(Vector3::up() * (2 * dt), engine::Space::World);
  t.SetPosition(ArchClearance::Lift(p + (t.position() - p).normalized() * distance));
  angle = Mathf::Lerp(angle, kOrbitSpeed, 0.5f * dt);
}

void SmoothFollow::LateUpdate() {
  const bool tutorialShowing = TutorialPanel::shared.isTutorialShowed;
  // While a panel or refill holds the game, the camera stands still and the truck is looked up
  // again each frame. A missing target also costs one frame, since following resumes on the next
  // one.
  if (!target || tutorialShowing || GameManager::shared.GameRefill) {
    target = TruckObject();
    return;
  }
  const float dt = engine::Time::deltaTime();
  const float sdt = engine::Time::smoothDeltaTime();
  // Must be set before UpdateDistance, which picks its goal by it.
  ending_ = GameManager::shared.GameWin || GameManager::shared.GameLose;

  UpdateDistance(sdt);
  UpdateOffset(dt);
  UpdateTargetVector(dt);

  engine::Transform& t = transform();
  // The smoothing time scales with frame time: movingDamp 6 at 1/60 s gives about 0.1 s.
  if (!rotating_) t.SetPosition(Vector3::SmoothDamp(t.position(), targetVector, vel, sdt * movingDamp, dt));

  if (ending_) {
    forwardDist = Mathf::Lerp(forwardDist, minForwDist, 3 * dt);
  } else if (followMethod) {
    forwardDist = Mathf::Lerp(forwardDist, 0, dt);
  } else {
    // With the default 4 and 9, half speed looks 6.5 m ahead.
    forwardDist = Mathf::Lerp(minForwDist, maxForwDist, Vehicle::shared.speedNormalized);
  }
  const Vector3 p = target->transform().position();
  fwd = p + TruckForward(*target).normalized() * forwardDist;
  // Levelled to the truck's height, so its pitching on slopes does not swing the view up and down.
  fwd.y = p.y;

  // The flag is also set after a loss; the camera then holds its position and only keeps turning
  // toward the truck.
  const bool orbit = rotating_ && GameManager::shared.GameWin;
  if (!orbit) {
    const Quaternion look = Quaternion::LookRotation(fwd - t.position(), Vector3::up());
    t.SetRotation(Quaternion::Lerp(t.rotation(), look, 6 * sdt));
  } else {
    Orbit(dt, sdt);
  }
}

}  // namespace game

/*
 * Moves a spawned car along its spawner's path in one of two ways: driven on simulated wheels, or,
 * far from the truck, placed on the path with its body parked. Initialize comes first and hands
 * over path, owner and limits. Update then checks run start, removal, pause and send-off before it
 * rides or drives. Both ways advance the same progress, so a switch keeps the car's place. Removal
 * goes through Release, which lowers the spawner's count once, while destroing stops further
 * updates.
 */
#include "game/traffic/traffic_vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/road/hermit_spline.h"
#include "game/run/game_manager.h"
#include "game/traffic/spline_steering.h"
#include "game/traffic/traffic.h"
#include "game/vehicle/vehicle.h"

namespace game {

using engine::math::Mathf;
using engine::math::Quaternion;
using engine::math::Vector3;

namespace {
const auto kReg = engine::ComponentType<TrafficVehicle>("TrafficVehicle")
                      .Field("front", &TrafficVehicle::front)
                      .Field("powerWheel", &TrafficVehicle::powerWheel)
                      .Field("wheel", &TrafficVehicle::wheel)
                      .Field("maxAngle", &TrafficVehicle::maxAngle)
                      .Field("torque", &TrafficVehicle::torque)
                      .Field("maxSpeedOnBend", &TrafficVehicle::maxSpeedOnBend)
                      .Field("maxSpeed", &TrafficVehicle::maxSpeed);
}  // namespace

void TrafficVehicle::Initialize(Traffic* owner, const HermitSpline* path, float startProgress, float mass,
                                float motorTorque, float speedLimit, float sniffness) {
  renderer = gameObject().GetComponentInChildren<engine::MeshRenderer>(true);
  spline = path;
  traffic = owner;
  progress = startProgress;
  torque = motorTorque;
  maxSpeed = speedLimit;
  rigid = gameObject().GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = rigid.get()) {
    body->mass = mass;
    body->SetCenterOfMass({});
  }
  if (spline) {
    transform().SetPositionAndRotation(
        spline->GetPoint(progress, 0.001f) + Vector3::up() * kSpawnLift,
        engine::math::Quaternion::LookRotation(spline->GetForward(progress, 0.001f)));
  }
  // Light cars get soft suspension and light wheels.
  const float k = std::clamp(mass / 200, 0.0f, 1.0f);
  // From 200 kg up k is 1 and the full values apply. A 100 kg car has k = 0.5: wheel mass 10,
  // spring 4000, damper 750.
  for (auto& w : powerWheel) {
    if (!w) continue;
    w->mass = 20 * k;
    w->suspensionSpring.spring = 8000 * k;
    w->suspensionSpring.damper = 1500 * k;
  }
  for (auto& w : front) {
    if (!w) continue;
    w->forwardFriction.stiffness = sniffness;
    w->sidewaysFriction.stiffness = sniffness;
  }
}

float TrafficVehicle::CalculateSteering() {
  if (!spline) return 0;
  SplineSteering::Track(*spline, transform(), progress, relativeVector);
  // This can end the car in the middle of Update, so the caller has to look at destroing again
  // afterwards.
  if (progress >= 1) DestroyInstant();
  return relativeVector.x * maxAngle;
}

// A car with no check wheel counts as grounded, so the bend limit and riding still work for it.
bool TrafficVehicle::IsGrounded() const { return !wheel || wheel->isGrounded(); }

bool TrafficVehicle::Visible() const { return renderer && renderer->isVisible(); }

void TrafficVehicle::PauseVehicle(bool pause) {
  // Update calls this each frame, and only a change may act: a repeated pause would overwrite the
  // saved velocity with that of the sleeping body.
  if (pause == pauseVehicle) return;
  pauseVehicle = pause;
  engine::Rigidbody* body = rigid.get();
  if (!body || ridingPath) return;  // a riding car only stops riding on, keeping its pace
  if (pause) {
    rigidVel = body->velocity();
  } else {
    // FixedUpdate has kept the body asleep, so it is woken before it gets its old velocity back.
    body->WakeUp();
    body->SetVelocity(rigidVel);
  }
}

void TrafficVehicle::Release() {
  if (released) return;
  released = true;
  if (Traffic* t = traffic.get()) t->VehicleRemoved();
}

void TrafficVehicle::DestroyInstant() {
  // The end of the path and the out-of-sight rule can both fire in one frame: remove once.
  if (destroing) return;
  // The place is given back now, not when the object is finally gone, so the spawner can refill it
  // sooner.
  Release();
  destroing = true;
  engine::Destroy(&gameObject());
}

// The gentler removal: the car leaves the count and stops driving at once, but its object stays
// until the camera no longer shows it.
void TrafficVehicle::ClearCar(float) {
  if (destroing) return;
  destroing = true;
  Release();
  StartCoroutine(ClearCarCoro());
}

engine::Task TrafficVehicle::ClearCarCoro() {
  if (!Visible()) {
    engine::Destroy(&gameObject());
    co_return;
  }
  // A wreck: the wheels become plain colliders that drag on the ground.
  for (auto& w : powerWheel) {
    engine::WheelCollider* wc = w.get();
    if (!wc) continue;
    auto* capsule = wc->gameObject().AddComponent<engine::CapsuleCollider>();
    capsule->radius = wc->radius;
    engine::Destroy(wc);
  }
  // A wreck must be found unseen twice, at least 3.3 s apart (3 s of linger plus one poll), so a
  // brief look away does not make it vanish.
  co_await engine::WaitForSeconds{kWreckPoll};
  while (Visible()) co_await engine::WaitForSeconds{kWreckPoll};
  co_await engine::WaitForSeconds{kWreckLinger};
  co_await engine::WaitForSeconds{kWreckPoll};
  while (Visible()) co_await engine::WaitForSeconds{kWreckPoll};
  engine::Destroy(&gameObject());
}

void TrafficVehicle::Update() {
  engine::Rigidbody* body = rigid.get();
  if (!GameManager::shared.GameStared) {
    // Waiting for the run: no vertical speed may build up.
    if (!destroing && body) {
      const Vector3 v = body->velocity();
      body->SetVelocity({v.x, 0, v.z});
    }
    return;
  }
  if (destroing) return;
  // The pause comes before the rest: a paused car is not sent away, makes no progress and gets no
  // road check.
  PauseVehicle(GameManager::shared.GameRefill);
  if (pauseVehicle) return;
  if (tryDestroy && !Visible()) {
    Vehicle* truck = Vehicle::Ins();
    // Smaller world z counts as behind the truck. An unseen car ahead stays, since the truck may
    // still come up to it.
    if (truck && transform().position().z < truck->transform().position().z) {
      DestroyInstant();
      return;
    }
  }
  // Riding replaces everything below, including the wheel steering and the road check.
  if (body && UpdateRide(*body, engine::Time::deltaTime())) return;
  steerAngle = CalculateSteering();
  if (destroing) return;
  for (auto& w : front)
    if (w) w->steerAngle = steerAngle;
  if (!body) return;
  Vector3 v = body->velocity();
  speed = v.magnitude();
  // Only the horizontal speed is limited; v.y is kept so that a bend does not alter a fall, and a
  // car in the air is left alone. On level road at 15 m/s with a limit of 8 and a 0.02 s frame,
  // the blend is 0.16 and the speed drops to 13.88.
  if (std::fabs(steerAngle) > SplineSteering::kBendAngle && speed > maxSpeedOnBend && IsGrounded()) {
    const Vector3 n = v / speed;
    const Vector3 limited{n.x * maxSpeedOnBend, v.y, n.z * maxSpeedOnBend};
    body->SetVelocity(Vector3::Lerp(v, limited, engine::Time::deltaTime() * SplineSteering::kBendRate));
  }
  const float drive = speed < maxSpeed ? torque : SplineSteering::kCoastTorque;
  for (auto& w : powerWheel)
    if (w) w->motorTorque = drive;

  rayInterval -= engine::Time::deltaTime();
  if (rayInterval < 0) {
    rayInterval = kRayInterval;
    engine::RaycastHit hit;
    // The ray follows the car's own down direction, so a car on its roof looks away from the road
    // and collects misses.
    const Vector3 down = -(transform().rotation() * Vector3::up());
    if (engine::Physics::Raycast(transform().position() + Vector3::up() * 2, down, 100,
                                 1u << engine::layers::Road, hit)) {
      // One hit clears the count. Removal takes three misses in a row, about two seconds from
      // first to third, so a short hop does not trigger it.
      noRoadCounter = 0;
    } else if (++noRoadCounter > kMaxRoadMisses) {
      ClearCar(2);
    }
  }
}

// Riding starts beyond 160 m and ends below 130 m; in between, a car keeps its current mode, which
// prevents rapid switching. Without a path d is 0, so such a car never starts riding and Ride can
// use spline unchecked.
bool TrafficVehicle::UpdateRide(engine::Rigidbody& body, float dt) {
  Vehicle* truck = Vehicle::Ins();
  // With no truck to be far from, nothing is far: a riding car drives again (distance 0).
  const float d =
      spline && truck ? Vector3::Distance(transform().position(), truck->transform().position()) : 0;
  if (!ridingPath) {
    // Only a car that has settled on its wheels: the ride keeps its height above the path.
    if (d <= kParkDistance || !IsGrounded() || std::fabs(body.velocity().y) > kSettledSpeed) return false;
    ridingPath = true;
    rideSpeed = std::min(body.velocity().magnitude(), maxSpeed);
    rideLift = transform().position().y - spline->GetPoint(progress, 0.001f).y;
    // Its wheels' pull on its mass, as it speeds up on them.
    float pull = 0;
    for (auto& w : powerWheel)
      if (w) pull += torque / w->SafeRadius();
    // Torque over radius is force. Four wheels of 0.4 m at 200 N·m give 2000 N, which on 200 kg is
    // 10 m/s², held to 9.81. The lower bound on the mass keeps the division sound.
    rideAcceleration = std::min(pull / std::max(body.SafeMass(), 1.0f), kMaxRideAcceleration);
    // From here on the body is expected to stay asleep; finding it awake in a later frame is what
    // ends the ride after a hit.
    body.SetParked(true);
  } else if (!body.IsSleeping() || d < kWakeDistance) {
    // Driving again from where the path carried it (or woken by a hit), at the path's pace.
    ridingPath = false;
    // Parking ends before the body is given its speed, and returning false lets Update steer and
    // drive the wheels in this same frame.
    body.SetParked(false);
    body.SetVelocity(transform().forward() * rideSpeed);
    return false;
  }
  Ride(dt);
  return true;
}

void TrafficVehicle::Ride(float dt) {
  // The pace the car keeps on its wheels: the bend limit where the path turns, else the speed
  // limit.
  const Vector3 at = spline->GetPoint(progress, 0.001f);
  const Vector3 forward = spline->GetForward(progress, 0.001f);
  const Vector3 target = spline->GetPoint(progress + spline->delta * SplineSteering::kLookAhead, 0.001f);
  const Vector3 right = Vector3::Cross(Vector3::up(), forward).normalized();
  // The dot product is the sine of the angle to the target, on the same scale as
  // CalculateSteering. With maxAngle 60, a sine of 0.2 gives 12 degrees, which already counts as a
  // bend.
  steerAngle = Vector3::Dot((target - at).normalized(), right) * maxAngle;
  // In a bend at or below the bend limit the second branch still speeds the car up, so its pace
  // hovers around that limit.
  if (std::fabs(steerAngle) > SplineSteering::kBendAngle && rideSpeed > maxSpeedOnBend)
    rideSpeed = Mathf::Lerp(rideSpeed, maxSpeedOnBend, dt * SplineSteering::kBendRate);
  else if (rideSpeed < maxSpeed)
    rideSpeed = std::min(maxSpeed, rideSpeed + rideAcceleration * dt);
  speed = rideSpeed;
  // Its wheels turn at the pace it rides (they are not simulated meanwhile).
  if (!tyresFound) FindTyres();
  for (Tyre& t : tyres)
    if (engine::WheelCollider* w = t.wheel.get()) w->Roll(rideSpeed * dt);
  // delta is progress per metre. At 15 m/s a 0.02 s frame covers 0.3 m, which on a path with delta
  // 0.001 adds 0.0003.
  progress += rideSpeed * dt * spline->delta;
  if (progress >= 1) {
    DestroyInstant();
    return;
  }
  const Vector3 next = spline->GetForward(progress, 0.001f);
  // Only the height offset survives; a sideways offset from the path is dropped with the first
  // ridden frame.
  transform().SetPositionAndRotation(spline->GetPoint(progress, 0.001f) + Vector3::up() * rideLift,
                                     engine::math::Quaternion::LookRotation(next));
}

void TrafficVehicle::FindTyres() {
  // Set even if no tyre turns up, so a car without tyre meshes is searched only once.
  tyresFound = true;
  tyres.clear();
  for (engine::WheelCollider* w : gameObject().GetComponentsInChildren<engine::WheelCollider>(true)) {
    const engine::GameObject& mount = w->gameObject();
    for (std::size_t i = 0; i < mount.childCount(); ++i) {
      engine::GameObject* child = mount.childAt(i);
      if (!child->GetComponent<engine::MeshRenderer>()) continue;
      const bool steers =
          std::any_of(front.begin(), front.end(), [w](const auto& f) { return f.get() == w; });
      // The rest rotation has to be read before BeforeDraw first turns the shape; read later, it
      // would include steering and roll.
      tyres.push_back({w, child, child->transform().localRotation(), steers});
      break;
    }
  }
}

void TrafficVehicle::BeforeDraw() {
  if (!tyresFound) FindTyres();
  Vector3 at;
  Quaternion turn;
  for (Tyre& t : tyres) {
    engine::WheelCollider* w = t.wheel.get();
    engine::GameObject* shape = t.shape.get();
    if (!w || !shape) continue;
    // Only the rotation is used; the shape's position stays as it is under the wheel.
    w->GetWorldPose(at, turn);
    if (ridingPath && t.steers) {
      // The ride steers the shown wheels only: the wheel keeps the angle it drove with, for when
      // it drives again.
      const Quaternion mount = w->transform().rotation();
      // Taking the mount and the wheel's own steering off the left of the pose leaves the roll
      // alone. The ride's angle is then put in: a wheel left at 5 degrees with a ride angle of 12
      // shows 12, not 17.
      const Quaternion roll = Quaternion::Inverse(Quaternion::AngleAxis(w->steerAngle, Vector3::up())) *
                              Quaternion::Inverse(mount) * turn;
      turn = mount * Quaternion::AngleAxis(steerAngle, Vector3::up()) * roll;
    }
    // The rest rotation goes on the right, so the shape is first set as authored and then turned
    // with the wheel.
    shape->transform().SetRotation(turn * t.rest);
  }
}

void TrafficVehicle::FixedUpdate() {
  // Sleep is renewed in each physics step because a contact could wake the body during a pause. A
  // riding car is already parked and is left out.
  if (pauseVehicle && !ridingPath)
    if (engine::Rigidbody* body = rigid.get()) body->Sleep();
}

void TrafficVehicle::OnDestroy() {
  // Destroyed from outside (not with its spawner): it still leaves the count.
  Release();
}

void TrafficVehicle::Create() {
  powerWheel.clear();
  front.clear();
  for (auto* w : gameObject().GetComponentsInChildren<engine::WheelCollider>(true))
    powerWheel.emplace_back(w);
  // The steered pair is simply the first two wheels in search order, so the template's hierarchy
  // decides which wheels steer and which one checks the ground.
  for (std::size_t i = 0; i < powerWheel.size() && i < 2; ++i) front.push_back(powerWheel[i]);
  wheel = front.empty() ? engine::Ref<engine::WheelCollider>{} : front.front();
  if (auto* box = gameObject().GetComponent<engine::BoxCollider>()) engine::DestroyImmediate(box);
  if (engine::MeshRenderer* mr = gameObject().GetComponentInChildren<engine::MeshRenderer>(true)) {
    // The old box goes at once, before the new one is added, so running this again replaces the
    // box instead of adding a second.
    if (auto* old = mr->gameObject().GetComponent<engine::BoxCollider>()) engine::DestroyImmediate(old);
    mr->gameObject().AddComponent<engine::BoxCollider>();
  }
}

}  // namespace game

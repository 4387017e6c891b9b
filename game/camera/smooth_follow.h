#pragma once
// The game camera: behind and above the truck along `offset`, farther away the faster it goes,
// looking a few metres ahead of it, every change eased. Camera zones re-aim it with SetOffset.
// When a run ends it pulls back to `endDistance`; after a win it then circles the truck.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"

namespace game {

class SmoothFollow : public engine::Component {
 public:
  TORBAKK_COMPONENT(SmoothFollow)

  static constexpr float kRoadAlignedMinHeight = 18;  // m above the truck
  static constexpr float kOrbitMinHeight = 15;        // m above the truck
  static constexpr float kOrbitSpeed = 20;
  static constexpr float kRotatingDistance = 0.3f;  // m from endDistance

  engine::Ref<engine::GameObject> target;
  engine::Ref<engine::Camera> camera;
  engine::math::Vector3 offset{0, 0.5f, -1};  // direction truck -> camera; length is ignored
  engine::math::Vector3 offsetTarget;
  engine::math::Vector3 offset2Tmp;
  float offsetSpeed = 0.5f;
  float minDistance = 10;
  float maxDistance = 15;
  float distance = 10;
  float tutorialDis = 50;
  float endDistance = 20;
  float nextLoopDistMul = 1.5f;
  float minForwDist = 4;
  float maxForwDist = 9;
  float forwardDist = 0;
  engine::math::Vector3 targetVector;

  static SmoothFollow* Ins() { return engine::InstanceOf(ins_); }

  float CameraDistanceNormalized() const { return distance / maxDistance; }
  // 0 at rest, 1 at full speed; outside [0, 1] in the tutorial and after a run.
  float CameraDistanceNormalized2() const { return (distance - minDistance) / (maxDistance - minDistance); }

  void SetOffset(const engine::math::Vector3& offsetTarget, float offsetSpeed, bool newMethod = false,
                 bool followMethod = false, float movingDamp = 6, float distanceFactor = 1);

  // Vehicle::OnVehicleLoaded: snap behind the new truck.
  void VehicleLoaded();
  // The refill panel's EventRefill: a continued run stops the orbit.
  void Refill();

  bool rotating() const { return rotating_; }
  bool ending() const { return ending_; }
  const engine::math::Vector3& eulerAngle() const { return eulerAngle_; }

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  int refillToken = 0;  // subscription to the refill event
  void UpdateDistance(float sdt);
  void UpdateOffset(float dt);
  void UpdateTargetVector(float dt);
  void Orbit(float dt, float sdt);

  bool newMethod = false;
  bool followMethod = false;
  float movingDamp = 6;
  float distanceFactor = 1;
  engine::math::Vector3 eulerAngle_;
  engine::math::Vector3 vel;
  engine::math::Vector3 fwd;
  bool ending_ = false;
  bool rotating_ = false;
  float angle = 0;
  engine::Event<>::Token loadedToken = 0;

  static inline engine::Ref<SmoothFollow> ins_;
  friend struct SmoothFollowStatics;
};

}  // namespace game

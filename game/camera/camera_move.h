#pragma once
// A camera rig that stays at an anchor and turns toward the truck: it refreshes its aim every two
// seconds (first after one) and eases toward it; after a win it eases toward the truck itself.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/vector3.h"

namespace game {

class CameraMove : public engine::Component {
 public:
  TORBAKK_COMPONENT(CameraMove)

  static constexpr float kAimAhead = 7;       // m ahead of the truck
  static constexpr float kRefreshPeriod = 2;  // s between aim refreshes
  static constexpr float kMinDistFactor = 0.6f;

  engine::Ref<engine::GameObject> target;      // the anchor
  engine::math::Vector3 offset;                // direction (and length) from the anchor to the rig
  engine::Ref<engine::GameObject> rotateTran;  // the part that turns
  engine::math::Vector3 targetLook;            // aim
  engine::math::Vector3 targetLook2;           // smoothed aim

  static CameraMove* Instance() { return engine::InstanceOf(shared.ins); }

  float minDist() const { return minDist_; }
  float delay() const { return delay_; }

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  // Where the truck will be shortly, relative to the rig; false without a truck.
  bool AimAtTruck(engine::math::Vector3& aim, bool ahead) const;
  void Turn(const engine::math::Vector3& look);

  float minDist_ = 0;
  float dist_ = 0;   // m from the anchor while running; nothing changes it, so the rig sits on its anchor
  float delay_ = 1;  // s until the next aim refresh

 public:
  // The rig does not register itself: the first access searches the scenes and caches it here.
  struct Shared {
    engine::Ref<CameraMove> ins;
  };
  static inline Shared shared;
};

}  // namespace game

#pragma once
// The visible wheel of a physics wheel: follows its suspension travel, steering and rolling in
// every drawn frame.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/draw_follower.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {
class WheelCollider;
}

namespace game {

class WheelModel : public engine::DrawFollower {
 public:
  TORBAKK_COMPONENT(WheelModel)

  engine::TemplateRef wheelShape;
  engine::Ref<engine::GameObject> target;  // its local x and z place the visible wheel
  bool reflect = false;                    // mirror the wheel for the other side
  float sceleFactor = 1;
  engine::math::Vector3 initWheel;  // pose position in this object's frame at start
  engine::math::Vector3 newWheel;   // ... and in the latest drawn frame

  engine::GameObject* visibleWheel() const { return ws.get(); }

  void Start() override;
  void Update() override;
  void BeforeDraw() override;

 private:
  engine::Ref<engine::WheelCollider> wheel;
  engine::Ref<engine::GameObject> ws;
  engine::Transform* shapeTransform = nullptr;  // ws's transform, valid while ws lives
  engine::math::Vector3 p;
  engine::math::Quaternion q;
};

}  // namespace game

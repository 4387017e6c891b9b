#pragma once
// A camera zone on the road: the truck entering it re-aims the follow camera once. The camera
// then sits along the negated forward of this object; the presets are such directions, and the
// editing operations turn the object to face away from one of them.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace game {

class CameraTrigger : public engine::Component {
 public:
  TORBAKK_COMPONENT(CameraTrigger)

  static constexpr const char* kVehicleLayer = "Vehicle";

  float offsetSpeed = 1;
  bool newCameraMethod = false;  // turn toward the new direction at a limited angular speed
  bool followMethod = false;     // road-aligned offset
  float cameraDamp = 6;          // position smoothing of the camera
  float distanceFactor = 1;      // scales the speed-dependent distance
  bool disableSpiritLevel = false;
  bool triggered = false;

  // Preset camera directions (from the truck toward the camera, world axes).
  engine::math::Vector3 offset1{-10, 20, -12};
  engine::math::Vector3 toFwdRight{-10, 20, -12};
  engine::math::Vector3 toFwdLeft{10, 20, -12};
  engine::math::Vector3 toLeft{-16, 12, -4};
  engine::math::Vector3 toRight{16, 12, -4};
  engine::math::Vector3 to60Left{-12, 14, -7};
  engine::math::Vector3 to60Right{12, 14, -7};
  engine::math::Vector3 toForward5Left{-1, 9, -12};
  engine::math::Vector3 normalized;  // last preset applied by ToFwdLeft or ToFwdRight, negated

  // The rotation that makes the camera sit along `preset`.
  static engine::math::Quaternion PresetRotation(const engine::math::Vector3& preset) {
    return engine::math::Quaternion::LookRotation(-preset, engine::math::Vector3::up());
  }
  // The camera direction a trigger with this forward gives.
  static engine::math::Vector3 OffsetFor(const engine::math::Vector3& forward) {
    return (-forward).normalized();
  }

  void OnTriggerEnter(engine::Collider& other) override;
  // A body's object entered the volume: only the truck counts, and only the first time.
  void BodyEntered(engine::GameObject& body);

  // Editing operations.
  void SetOffset() { Face(offset1); }
  void ToFwdLeft();
  void ToFwdRight();
  void ToLeft() { Face(toLeft); }
  void ToRight() { Face(toRight); }
  void To60Left() { Face(to60Left); }
  void To60Right() { Face(to60Right); }
  void ToForward5Left() { Face(toForward5Left); }
  void SetParam() { toForward5Left = -transform().forward(); }

 private:
  void Face(const engine::math::Vector3& preset);
};

}  // namespace game

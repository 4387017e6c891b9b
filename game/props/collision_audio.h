#pragma once
// A prop that pays coins, sounds and (except hay) throws sparks each time the truck hits it.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "game/props/collision_type.h"

namespace game {

class CollisionAudio : public engine::Component {
 public:
  TORBAKK_COMPONENT(CollisionAudio)

  static constexpr float kMinRelativeSpeed = 2;  // m/s; slower touches are grazes
  static constexpr float kVibrationChance = 0.05f;
  static constexpr float kVibrationPause = 6;  // s, longest random pause between two vibrations

  CollisionType type = CollisionType::Car;  // "collisionType" in scene files

  // Real time before which no impact vibrates, shared by every prop for the whole process.
  struct Shared {
    float vibInterval = 0;
  };
  static Shared shared;

  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool sparkle = false;
};

}  // namespace game

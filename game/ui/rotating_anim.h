#pragma once
// A short wiggle about the view axis: self-repeating, or once per OneShot() when manual.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class RotatingAnim : public engine::Component {
 public:
  TORBAKK_COMPONENT(RotatingAnim)

  float f = 40;           // rad/s
  float g = 1.5f;         // degrees
  float interval = 1.5f;  // s between wiggles
  float duration = 0.5f;  // s of wiggling
  bool manualy = false;
  float time = 0;

  void OneShot() { time = 0; }

  void Awake() override;
  void Update() override;
};

}  // namespace game

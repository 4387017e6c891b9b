#pragma once
// A charging bison (a scripted vehicle): once it hits the truck it stops driving and holds its
// steering, and pays coins every half second for as long as it pushes against the truck.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/task.h"

namespace game {

class BizonWar : public engine::Component {
 public:
  TORBAKK_COMPONENT(BizonWar)

  static constexpr float kPayEvery = 0.5f;    // s
  static constexpr float kVibrateEvery = 1;   // s
  static constexpr float kStopAfter = 1.5f;   // s after the hit: torque cut
  static constexpr float kBlockAfter = 0.5f;  // s after that: steering held
  static constexpr float kStoppedMass = 150;  // kg

  bool blocked() const { return block; }

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;

 private:
  engine::Task StopCharge();

  bool block = false;
  float interval = 0;   // scene time of the next payment
  float interval2 = 0;  // scene time of the next vibration and spark
};

}  // namespace game

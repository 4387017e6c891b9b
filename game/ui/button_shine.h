#pragma once
// Sweeps a highlight across a button every few seconds, or once per Shine() when manual.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "engine/math/vector3.h"

namespace game {

class ButtonShine : public engine::Component {
 public:
  TORBAKK_COMPONENT(ButtonShine)

  engine::math::Vector3 pos0;            // local start of the sweep
  engine::math::Vector3 pos1;            // local end; the highlight rests here
  float interval = 2;                    // s between sweeps
  float speed = 1.75f;                   // sweep share per second
  engine::Ref<engine::Transform> trans;  // the highlight
  bool block = false;                    // pauses sweeping
  bool manualy = false;                  // sweep only on Shine()
  float factor = 0;                      // sweep position, 0..1

  void Shine();
  engine::Task ShineCor();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::Coroutine shineCor_;
};

}  // namespace game

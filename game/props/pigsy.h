#pragma once
// A squawking chicken coop: the first time the truck drives into it, four rounds of squawks,
// knocks and vibrations 0.4 s apart.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/task.h"

namespace game {

class Pigsy : public engine::Component {
 public:
  TORBAKK_COMPONENT(Pigsy)
  static constexpr float kStep = 0.4f;  // s between rounds

  bool fired() const { return triggered; }
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Task Squawk();
  bool triggered = false;
};

}  // namespace game

#pragma once
// An exploding chicken coop: the first time the truck drives into it, dust and a flock of ten
// chickens thrown out one every two frames.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class Pigsy2 : public engine::Component {
 public:
  TORBAKK_COMPONENT(Pigsy2)
  static constexpr int kFlock = 10;
  static constexpr float kMinImpulse = 600;   // N over one physics step
  static constexpr float kMaxImpulse = 1000;  // N

  engine::TemplateRef chickenPref;
  engine::Ref<engine::GameObject> start;  // where the chickens appear
  engine::Ref<engine::GameObject> dust;   // inactive until the coop bursts

  bool fired() const { return triggered; }
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Task Burst();
  bool triggered = false;
};

}  // namespace game

#pragma once
// The finish trigger: wins the run when the truck enters it, then celebrates.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/vector3.h"
#include "engine/render/aabb.h"

namespace engine {
class Collider;
}

namespace game {

class Finish : public engine::Component {
 public:
  TORBAKK_COMPONENT(Finish)

  static constexpr float kCelebrationDelay = 1.5f;  // s after the win

  engine::Ref<engine::GameObject> target;          // where the truck rolls to after the win
  engine::Ref<engine::GameObject> endFlag;         // finish marker (optional)
  engine::Ref<engine::GameObject> particleParent;  // confetti container; found when unset

  static Finish* Ins() { return engine::InstanceOf(ins_); }
  // The finish that registered itself when created; never searches the scenes, for callers that
  // ask every frame also where a scene has no finish.
  static Finish* Registered() { return ins_.get(); }
  engine::math::Vector3 FinishPosition() const;

  bool celebrating() const { return blockAnim; }
  // The box around the finish's meshes (the arch) in the finish's own frame; false without any.
  // The camera keeps clear of it.
  bool ArchBox(engine::Aabb& box);

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  float delay = 0;
  bool blockAnim = false;
  bool archMeasured = false;
  bool hasArch = false;
  engine::Aabb archBox;
  static inline engine::Ref<Finish> ins_;
  friend struct FinishStatics;
};

// A falling zone: a run that enters it is lost a second later.
class DeadTrigger : public engine::Component {
 public:
  TORBAKK_COMPONENT(DeadTrigger)
  static constexpr float kDelay = 1.0f;  // s

  void Dead();
  bool fired() const { return triggered; }
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  bool triggered = false;
};

}  // namespace game

#pragma once
// Runs every tween of a World. Advanced once a frame after Update (game-time tweens by the
// frame's scaled delta, real-time ones by the unscaled delta). Tweens created while tweens
// advance (from a completion callback) start advancing in the next frame.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/vector3.h"
#include "engine/tween/easing.h"
#include "engine/tween/tween.h"

namespace engine {

class GameObject;

class TweenManager : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::TweenManager;
  enum class Kind : std::uint8_t {
    Scale,
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    GroupAlpha,
    GraphicAlpha,
    Float
  };

  explicit TweenManager(World& world);

  void OnAdvanceTweens() override;
  // Advances by explicit deltas (the frame hook passes the clock's).
  void Advance(float gameDelta, float realDelta);

  // A new tween of `kind` on `target` (axis 0..2 for the per-axis moves; `to.x` for scalars).
  Tween Create(Kind kind, Object* target, const math::Vector3& to, float duration, int axis = 0);
  Tween CreateFloat(std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration, const Object* target);

  int KillTarget(const Object* target, bool complete);
  bool IsTweening(const Object* target) const;
  void KillAll();
  // Running tweens (delayed ones included).
  int activeCount() const { return active_; }

 private:
  friend class Tween;
  struct Data {
    std::uint32_t generation = 0;
    std::uint32_t index = 0;  // own slot
    bool alive = false;
    bool started = false;   // start value read
    bool skipPass = false;  // created during the current advance
    bool hasTarget = false;
    bool realTime = false;
    Kind kind = Kind::Float;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    int axis = 0;
    int loops = 1;  // -1: forever
    int loop = 0;   // index of the current loop
    float duration = 0;
    float delay = 0;    // left before the start
    float elapsed = 0;  // within the current loop
    Ref<Object> target;
    const Object* targetRaw = nullptr;
    const GameObject* owner = nullptr;
    math::Vector3 from, to;
    std::function<void()> onComplete;
    std::function<float()> getter;
    std::function<void(float)> setter;
  };

  Data* Live(std::uint32_t index, std::uint32_t generation);
  const Data* Live(std::uint32_t index, std::uint32_t generation) const;
  Tween Allocate(Data*& out);
  void Step(Data& d, float dt);
  void ReadStart(Data& d);
  void Apply(Data& d, float eased);
  float FinalPhase(const Data& d) const;
  void Finish(Data& d, bool complete);
  void Complete(Data& d);  // jump to the final value, then finish
  void Release(Data& d);
  bool Matches(const Data& d, const Object* target) const;

  World& world_;
  std::deque<Data> slots_;  // stable addresses: callbacks may create tweens mid-advance
  std::vector<std::uint32_t> free_;
  bool advancing_ = false;
  int active_ = 0;
};

}  // namespace engine

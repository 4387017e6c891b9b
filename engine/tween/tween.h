#pragma once
// Tweens: a value eased from where it is when the tween starts (after its delay) to a target over
// a duration, in game time unless set to real time. Create one with the Tween* functions below and
// configure it through the returned handle:
//
//   TweenScale(&transform(), 0.9f, 0.1f).SetEase(Ease::OutQuart).SetLoops(2, LoopType::Yoyo)
//       .OnComplete([this] { ButtonAnim(); });
//
// A tween stops silently when its target is removed. Handles are cheap values; a handle to a
// finished tween does nothing.
#include <cstdint>
#include <functional>

#include "engine/math/vector3.h"
#include "engine/tween/easing.h"

namespace engine {

class Object;
class Transform;
class CanvasGroup;
class Graphic;
class TweenManager;

// Restart begins each loop at the start value; Yoyo plays every second loop backwards, so two
// loops go there and back. Loops count whole passes; -1 repeats forever.
enum class LoopType { Restart, Yoyo };

class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  // Seconds before the tween starts (and reads its start value); the first loop only.
  Tween& SetDelay(float seconds);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // True: advance by real time, unaffected by the time scale (runs while the game is paused).
  Tween& SetUpdate(bool realTime);
  // Called once after the last loop (never for endless loops, nor when killed without completing).
  Tween& OnComplete(std::function<void()> fn);

  bool IsActive() const;
  // Stops the tween. With `complete` it first jumps to its final value and calls OnComplete.
  void Kill(bool complete = false);

  // Stops every tween of this target, or of any component of it when it is a game object.
  // Returns how many were stopped.
  static int Kill(const Object* target, bool complete = false);
  static bool IsTweening(const Object* target);

 private:
  friend class TweenManager;
  Tween(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
      : manager_(manager), index_(index), generation_(generation) {}
  TweenManager* manager_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

// Local scale.
Tween TweenScale(Transform* target, const math::Vector3& to, float duration);
Tween TweenScale(Transform* target, float uniformTo, float duration);
// World position, whole or one axis.
Tween TweenMove(Transform* target, const math::Vector3& to, float duration);
Tween TweenMoveX(Transform* target, float to, float duration);
Tween TweenMoveY(Transform* target, float to, float duration);
Tween TweenMoveZ(Transform* target, float to, float duration);
// Local position, whole or one axis.
Tween TweenLocalMove(Transform* target, const math::Vector3& to, float duration);
Tween TweenLocalMoveX(Transform* target, float to, float duration);
Tween TweenLocalMoveY(Transform* target, float to, float duration);
Tween TweenLocalMoveZ(Transform* target, float to, float duration);
// Alpha of a canvas group, or of an image's or a text's colour.
Tween TweenFade(CanvasGroup* target, float to, float duration);
Tween TweenFade(Graphic* target, float to, float duration);
// Any float through a getter and a setter. With a target, it stops when the target is removed
// and Tween::Kill(target) stops it.
Tween TweenFloat(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                 const Object* target = nullptr);

}  // namespace engine

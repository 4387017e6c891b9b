/*
 * Gives callers the handle side of tweening, while the state itself stays in the TweenManager. The
 * Tween* functions pick a kind and pack the end value, then have the manager of the target's world
 * create the tween. The returned handle holds only a manager pointer, a slot index and a
 * generation. Its setters look the slot up again through Live on each call, so a default or
 * outdated handle falls through without effect and chaining still works.
 */
#include "engine/tween/tween.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {

// A component or game object leads to its own world's manager. A null target, or an object of
// another type, falls back to the current world, and the result is null when there is none.
TweenManager* ManagerOf(const Object* target) {
  if (const Component* c = target ? target->AsComponent() : nullptr) return &c->world().Get<TweenManager>();
  if (const GameObject* g = target ? target->AsGameObject() : nullptr) return &g->world().Get<TweenManager>();
  World* w = World::CurrentOrNull();
  return w ? &w->Get<TweenManager>() : nullptr;
}

// The kind must fit the target's real type, because the manager later uses it to choose a
// static_cast.
Tween Make(TweenManager::Kind kind, Component* target, const math::Vector3& to, float duration,
           int axis = 0) {
  if (!target) {
    Log::Warn("tween on a missing target ignored");
    return {};
  }
  return target->world().Get<TweenManager>().Create(kind, target, to, duration, axis);
}

}  // namespace

Tween& Tween::SetEase(Ease ease) {
  if (auto* d = manager_ ? manager_->Live(index_, generation_) : nullptr) d->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* d = manager_ ? manager_->Live(index_, generation_) : nullptr) {
    // Once the start value has been read the delay is over, so a later change is dropped. Negative
    // and NaN delays become 0.
    if (!d->started) d->delay = seconds > 0 ? seconds : 0;
  }
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* d = manager_ ? manager_->Live(index_, generation_) : nullptr) {
    // Stores either -1 or a count of at least 1: -5 becomes -1 and 0 becomes 1.
    d->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    d->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
  if (auto* d = manager_ ? manager_->Live(index_, generation_) : nullptr) d->realTime = realTime;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto* d = manager_ ? manager_->Live(index_, generation_) : nullptr) d->onComplete = std::move(fn);
  return *this;
}

bool Tween::IsActive() const { return manager_ && manager_->Live(index_, generation_); }

void Tween::Kill(bool complete) {
  auto* d = manager_ ? manager_->Live(index_, generation_) : nullptr;
  if (!d) return;
  if (complete) {
    manager_->Complete(*d);
  } else {
    manager_->Release(*d);
  }
}

int Tween::Kill(const Object* target, bool complete) {
  // The null check keeps ManagerOf from falling back to the current world, so a null target stops
  // nothing and returns 0.
  TweenManager* m = target ? ManagerOf(target) : nullptr;
  return m ? m->KillTarget(target, complete) : 0;
}

bool Tween::IsTweening(const Object* target) {
  TweenManager* m = target ? ManagerOf(target) : nullptr;
  return m && m->IsTweening(target);
}

using K = TweenManager::Kind;

Tween TweenScale(Transform* t, const math::Vector3& to, float d) { return Make(K::Scale, t, to, d); }
Tween TweenScale(Transform* t, float to, float d) { return Make(K::Scale, t, {to, to, to}, d); }
Tween TweenMove(Transform* t, const math::Vector3& to, float d) { return Make(K::Position, t, to, d); }
// For single-axis and scalar tweens the end value travels in to.x, whichever axis is moved. The
// last argument selects the axis: 0 for x, 1 for y, 2 for z.
Tween TweenMoveX(Transform* t, float to, float d) { return Make(K::PositionAxis, t, {to, 0, 0}, d, 0); }
Tween TweenMoveY(Transform* t, float to, float d) { return Make(K::PositionAxis, t, {to, 0, 0}, d, 1); }
Tween TweenMoveZ(Transform* t, float to, float d) { return Make(K::PositionAxis, t, {to, 0, 0}, d, 2); }
Tween TweenLocalMove(Transform* t, const math::Vector3& to, float d) {
  return Make(K::LocalPosition, t, to, d);
}
Tween TweenLocalMoveX(Transform* t, float to, float d) {
  return Make(K::LocalPositionAxis, t, {to, 0, 0}, d, 0);
}
Tween TweenLocalMoveY(Transform* t, float to, float d) {
  return Make(K::LocalPositionAxis, t, {to, 0, 0}, d, 1);
}
Tween TweenLocalMoveZ(Transform* t, float to, float d) {
  return Make(K::LocalPositionAxis, t, {to, 0, 0}, d, 2);
}
Tween TweenFade(CanvasGroup* g, float to, float d) { return Make(K::GroupAlpha, g, {to, 0, 0}, d); }
Tween TweenFade(Graphic* g, float to, float d) { return Make(K::GraphicAlpha, g, {to, 0, 0}, d); }

Tween TweenFloat(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                 const Object* target) {
  // A target is optional here, so without one the tween belongs to the current world's manager.
  TweenManager* m = ManagerOf(target);
  if (!m) {
    Log::Warn("float tween outside a running world ignored");
    return {};
  }
  return m->CreateFloat(std::move(getter), std::move(setter), to, duration, target);
}

}  // namespace engine

/*
 * Keeps tweens in reusable slots and moves them forward once per Advance. A slot is filled by
 * Allocate, stepped until its last loop ends or it is killed, then returned to the free list by
 * Release. Step uses up the delay, reads the start value, works out the loop and phase, and writes
 * the eased value through Apply. Setters and completion callbacks can re-enter the manager in the
 * middle of this, so the state is checked again after such calls. Handles reach a slot only
 * through Live, which compares generations.
 */
#include "engine/tween/tween_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

TweenManager::TweenManager(World& world) : world_(world) { free_.reserve(64); }

void TweenManager::OnAdvanceTweens() { Advance(world_.time().deltaTime, world_.time().unscaledDeltaTime); }

void TweenManager::Advance(float gameDelta, float realDelta) {
  if (active_ == 0) return;
  advancing_ = true;
  // The count is fixed before the loop, so slots appended by callbacks are not visited. A freed
  // slot that is reused during the pass may still lie ahead, and skipPass holds that one back
  // until the next Advance.
  const std::size_t n = slots_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Data& d = slots_[i];
    if (d.alive && !d.skipPass) Step(d, d.realTime ? realDelta : gameDelta);
  }
  for (Data& d : slots_) d.skipPass = false;
  advancing_ = false;
}

Tween TweenManager::Allocate(Data*& out) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Data& d = slots_[index];
  // The generation must outlive the reset. If it fell back to 0, an old handle to this slot could
  // match the new tween.
  const std::uint32_t generation = d.generation;
  d = Data{};
  d.generation = generation;
  d.index = index;
  d.alive = true;
  d.skipPass = advancing_;
  ++active_;
  out = &d;
  return Tween(this, index, generation);
}

Tween TweenManager::Create(Kind kind, Object* target, const math::Vector3& to, float duration, int axis) {
  if (!target) {
    Log::Warn("tween on a missing target ignored");
    return {};
  }
  Data* d = nullptr;
  Tween handle = Allocate(d);
  d->kind = kind;
  d->hasTarget = true;
  d->target = Ref<Object>(target);
  d->targetRaw = target;
  // Remembering the game object lets a kill or query on it find tweens made on its components.
  if (const Component* c = target ? target->AsComponent() : nullptr) d->owner = &c->gameObject();
  d->to = to;
  d->duration = duration > 0 ? duration : 0;
  d->axis = axis;
  return handle;
}

Tween TweenManager::CreateFloat(std::function<float()> getter, std::function<void(float)> setter, float to,
                                float duration, const Object* target) {
  if (!getter || !setter) {
    Log::Warn("float tween without a getter and a setter ignored");
    return {};
  }
  Data* d = nullptr;
  Tween handle = Allocate(d);
  d->kind = Kind::Float;
  d->getter = std::move(getter);
  d->setter = std::move(setter);
  d->to = {to, 0, 0};
  d->duration = duration > 0 ? duration : 0;
  // Without a target hasTarget stays false, so Step does not take the empty reference for a
  // removed target.
  if (target) {
    d->hasTarget = true;
    d->target = Ref<Object>(const_cast<Object*>(target));
    d->targetRaw = target;
    if (const Component* c = target ? target->AsComponent() : nullptr) d->owner = &c->gameObject();
  }
  return handle;
}

void TweenManager::Step(Data& d, float dt) {
  if (d.hasTarget && !d.target) return Release(d);  // target removed: stop silently
  if (d.delay > 0) {
    d.delay -= dt;
    if (d.delay > 0) return;
    // With 0.05 s of delay left and a step of 0.08, delay becomes -0.03 and the tween starts with
    // 0.03 s already played.
    dt = -d.delay;  // the part of this frame after the delay ran out
    d.delay = 0;
  }
  if (!d.started) ReadStart(d);
  d.elapsed += dt;
  bool done = false;
  if (d.duration <= 0) {
    // With no duration there is no phase to compute. A finite tween jumps to its last loop, so a
    // two-pass yoyo ends at its start value; an endless one holds the end value and never
    // finishes.
    done = d.loops >= 0;
    d.loop = d.loops > 0 ? d.loops - 1 : 0;
  } else {
    // One long step may cross several loops. With duration 0.5, three loops and elapsed 1.2, two
    // passes are taken off, leaving loop 2 at 0.2 and a phase of 0.4. On the last loop it stops
    // and the phase is set to 1.
    while (d.elapsed >= d.duration) {
      if (d.loops >= 0 && d.loop + 1 >= d.loops) {
        done = true;
        break;
      }
      d.elapsed -= d.duration;
      ++d.loop;
    }
  }
  const float phase = (done || d.duration <= 0) ? 1.0f : d.elapsed / d.duration;
  const bool backward = d.loopType == LoopType::Yoyo && d.loop % 2 == 1;
  // The phase is flipped before easing, so the way back retraces the same curve: a backward phase
  // of 0.25 evaluates the curve at 0.75.
  Apply(d, Easing::Evaluate(d.ease, backward ? 1 - phase : phase));
  if (!d.alive) return;  // killed from its own setter
  // Writing the value can run code that removes the target; the tween then ends without its
  // completion callback.
  if (d.hasTarget && !d.target) return Release(d);
  if (done) Finish(d, true);
}

// Runs once, after the delay, so changes made to the target while it waited are included. Scalars
// and single axes are kept in from.x, matching to.x.
void TweenManager::ReadStart(Data& d) {
  d.started = true;
  Object* t = d.target.get();
  switch (d.kind) {
    case Kind::Scale:
      d.from = static_cast<Transform*>(t)->localScale();
      break;
    case Kind::Position:
      d.from = static_cast<Transform*>(t)->position();
      break;
    case Kind::LocalPosition:
      d.from = static_cast<Transform*>(t)->localPosition();
      break;
    case Kind::PositionAxis: {
      const math::Vector3 p = static_cast<Transform*>(t)->position();
      d.from.x = d.axis == 0 ? p.x : (d.axis == 1 ? p.y : p.z);
      break;
    }
    case Kind::LocalPositionAxis: {
      const math::Vector3 p = static_cast<Transform*>(t)->localPosition();
      d.from.x = d.axis == 0 ? p.x : (d.axis == 1 ? p.y : p.z);
      break;
    }
    case Kind::GroupAlpha:
      d.from.x = static_cast<CanvasGroup*>(t)->alpha();
      break;
    case Kind::GraphicAlpha:
      d.from.x = static_cast<Graphic*>(t)->color().a;
      break;
    case Kind::Float:
      d.from.x = d.getter();
      break;
  }
}

void TweenManager::Apply(Data& d, float e) {
  Object* t = d.target.get();
  // Unclamped, because back curves produce values below 0 and above 1.
  const math::Vector3 v = math::Vector3::LerpUnclamped(d.from, d.to, e);
  // Replaces one axis of a freshly read position, so the other two keep whatever else moved them,
  // such as a second tween on another axis.
  auto withAxis = [&](math::Vector3 p) {
    (d.axis == 0 ? p.x : (d.axis == 1 ? p.y : p.z)) = v.x;
    return p;
  };
  switch (d.kind) {
    case Kind::Scale:
      static_cast<Transform*>(t)->SetLocalScale(v);
      break;
    case Kind::Position:
      static_cast<Transform*>(t)->SetPosition(v);
      break;
    case Kind::LocalPosition:
      static_cast<Transform*>(t)->SetLocalPosition(v);
      break;
    case Kind::PositionAxis: {
      auto* tr = static_cast<Transform*>(t);
      tr->SetPosition(withAxis(tr->position()));
      break;
    }
    case Kind::LocalPositionAxis: {
      auto* tr = static_cast<Transform*>(t);
      tr->SetLocalPosition(withAxis(tr->localPosition()));
      break;
    }
    case Kind::GroupAlpha:
      static_cast<CanvasGroup*>(t)->SetAlpha(v.x);
      break;
    case Kind::GraphicAlpha: {
      auto* g = static_cast<Graphic*>(t);
      g->SetColor(g->color().WithAlpha(v.x));
      break;
    }
    case Kind::Float:
      d.setter(v.x);
      break;
  }
}

// Where the last loop ends: back at the start after an even number of yoyo passes.
float TweenManager::FinalPhase(const Data& d) const {
  // Two yoyo passes give 0, the start value; three give 1. Endless tweens also use 1.
  return d.loopType == LoopType::Yoyo && d.loops > 0 && d.loops % 2 == 0 ? 0.0f : 1.0f;
}

void TweenManager::Finish(Data& d, bool complete) {
  if (!complete) return Release(d);
  // Moved out first because Release clears it. The slot is already free when the callback runs and
  // a new tween may take it, so d must not be used afterwards.
  auto callback = std::move(d.onComplete);
  Release(d);
  if (callback) callback();
}

void TweenManager::Release(Data& d) {
  // Keeps a second release from lowering the count again or listing the slot twice as free.
  if (!d.alive) return;
  d.alive = false;
  // Outdates every handle to the finished tween: one holding slot 3, generation 0 no longer
  // matches once the slot is at 1.
  ++d.generation;
  d.onComplete = nullptr;
  d.getter = nullptr;
  d.setter = nullptr;
  d.target.reset();
  d.targetRaw = nullptr;
  d.owner = nullptr;
  --active_;
  free_.push_back(d.index);
}

TweenManager::Data* TweenManager::Live(std::uint32_t index, std::uint32_t generation) {
  if (index >= slots_.size()) return nullptr;
  Data& d = slots_[index];
  return d.alive && d.generation == generation ? &d : nullptr;
}

const TweenManager::Data* TweenManager::Live(std::uint32_t index, std::uint32_t generation) const {
  return const_cast<TweenManager*>(this)->Live(index, generation);
}

bool TweenManager::Matches(const Data& d, const Object* target) const {
  // Raw pointers are compared only while the target lives, so a new object at a freed address
  // never matches an old tween.
  return d.alive && d.target && (d.targetRaw == target || d.owner == target);
}

void TweenManager::Complete(Data& d) {
  // A tween killed during its delay has no start value yet, and a yoyo that ends where it began
  // needs it.
  if (!d.started) ReadStart(d);
  Apply(d, Easing::Evaluate(d.ease, FinalPhase(d)));
  if (d.alive) Finish(d, true);
}

int TweenManager::KillTarget(const Object* target, bool complete) {
  // A null target would otherwise match tweens whose owner is null, such as a float tween made on
  // a game object.
  if (!target) return 0;
  int n = 0;
  // Completion callbacks may start new tweens on the same target; those stay.
  const std::size_t count = slots_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Data& d = slots_[i];
    if (!Matches(d, target)) continue;
    ++n;
    if (complete) {
      Complete(d);
    } else {
      Release(d);
    }
  }
  return n;
}

bool TweenManager::IsTweening(const Object* target) const {
  if (!target) return false;
  for (const Data& d : slots_)
    if (Matches(d, target)) return true;
  return false;
}

void TweenManager::KillAll() {
  // Drops the tweens where they stand, with no final value and no completion callbacks.
  for (Data& d : slots_) Release(d);
}

}  // namespace engine

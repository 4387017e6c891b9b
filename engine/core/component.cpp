/*
 * Forwards a component's requests to its object and World, and keeps OnEnable and OnDisable paired
 * as the enabled flag changes. Nearly everything here needs gameObject_ set, so the component must
 * be attached first.
 */
#include "engine/core/component.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name; }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (value) world().NoteStartable();
  // Before Awake, or under an inactive object, only the flag is stored and no callback runs.
  if (!awoken_ || !gameObject_->activeInHierarchy()) return;
  if (value && !onEnableCalled_) {
    // Set before the call: if OnEnable disables the component again, the nested SetEnabled sees
    // true and runs OnDisable.
    onEnableCalled_ = true;
    OnEnable();
  } else if (!value && onEnableCalled_) {
    onEnableCalled_ = false;
    OnDisable();
  }
}

Coroutine Component::StartCoroutine(Task task) { return world().StartCoroutine(this, std::move(task)); }
void Component::StopCoroutine(const Coroutine& c) { world().StopCoroutine(this, c); }
void Component::StopAllCoroutines() { world().StopAllCoroutines(this); }

void Component::Invoke(std::function<void()> fn, float delay) {
  world().AddInvoke(this, std::move(fn), delay, 0);
}
void Component::InvokeRepeating(std::function<void()> fn, float delay, float rate) {
  world().AddInvoke(this, std::move(fn), delay, rate);
}
void Component::CancelInvoke() { world().CancelInvoke(this); }
bool Component::IsInvoking() const { return world().IsInvoking(this); }

}  // namespace engine

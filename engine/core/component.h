#pragma once
// Base of every behaviour. The World calls the virtuals in the order documented in world.h.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class World;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;
  Component* AsComponent() override { return this; }
  using Object::AsComponent;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Lower runs first; within one order, creation order. Override in a type to change it.
  virtual int ExecutionOrder() const { return 0; }
  // The registered type name (for scenes, traces and error messages).
  virtual const char* TypeName() const { return "Component"; }

  // Bits of the per-frame methods a type overrides (FixedUpdate, Update, LateUpdate), so the
  // frame calls only those, and of the trigger and collision callbacks it overrides, so a step's
  // contacts go only to those that hear them. Types without TORBAKK_COMPONENT get every bit.
  using Phases = std::uint16_t;
  static constexpr Phases kFixedPhase = 1, kUpdatePhase = 2, kLatePhase = 4;
  static constexpr Phases kTriggerEnter = 8, kTriggerStay = 16, kTriggerExit = 32, kCollisionEnter = 64,
                          kCollisionStay = 128, kCollisionExit = 256, kAllPhases = 511;
  virtual Phases OverriddenPhases() const { return kAllPhases; }
  template <typename T>
  static constexpr Phases PhasesOf() {
    using Base = void (Component::*)();
    using Trigger = void (Component::*)(Collider&);
    using Touch = void (Component::*)(const Collision&);
    return (std::is_same_v<decltype(&T::FixedUpdate), Base> ? 0 : kFixedPhase) |
           (std::is_same_v<decltype(&T::Update), Base> ? 0 : kUpdatePhase) |
           (std::is_same_v<decltype(&T::LateUpdate), Base> ? 0 : kLatePhase) |
           (std::is_same_v<decltype(&T::OnTriggerEnter), Trigger> ? 0 : kTriggerEnter) |
           (std::is_same_v<decltype(&T::OnTriggerStay), Trigger> ? 0 : kTriggerStay) |
           (std::is_same_v<decltype(&T::OnTriggerExit), Trigger> ? 0 : kTriggerExit) |
           (std::is_same_v<decltype(&T::OnCollisionEnter), Touch> ? 0 : kCollisionEnter) |
           (std::is_same_v<decltype(&T::OnCollisionStay), Touch> ? 0 : kCollisionStay) |
           (std::is_same_v<decltype(&T::OnCollisionExit), Touch> ? 0 : kCollisionExit);
  }
  // Overrides one of these callbacks (every component hears them all until the World has listed it).
  bool Hears(Phases callbacks) const { return !isTransform_ && (phases_ & callbacks); }

  // Once, when the component joins its object, whether or not the object is active: for what must
  // be ready before the component is first enabled (its world's lists), not for game logic.
  virtual void OnAttach() {}
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}

  // Timed tasks. A task stops when stopped here, when the object is deactivated or when this
  // component is removed.
  Coroutine StartCoroutine(Task task);
  void StopCoroutine(const Coroutine& c);
  void StopAllCoroutines();

  // Game-time callbacks. They keep running while the component is disabled.
  void Invoke(std::function<void()> fn, float delay);
  void InvokeRepeating(std::function<void()> fn, float delay, float rate);
  void CancelInvoke();
  bool IsInvoking() const;

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  // Order of creation within the World: a stable key where addresses would vary between runs.
  std::uint64_t creationSeq() const { return creationSeq_; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // between OnEnable and OnDisable
  bool isTransform_ = false;
  Phases phases_ = kAllPhases;  // OverriddenPhases(), asked when the World lists it
  std::uint64_t creationSeq_ = 0;
  // Where the World's lists hold it, so a removal finds it without a search (a scene unload
  // removes thousands). kNoSlot: not in that list.
  static constexpr std::size_t kNoSlot = ~std::size_t{0};
  bool pendingBehaviour_ = false;
  std::size_t behaviourSlot_ = kNoSlot;
  std::size_t phaseSlot_[3] = {kNoSlot, kNoSlot, kNoSlot};
};

}  // namespace engine

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {
template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}
}  // namespace engine

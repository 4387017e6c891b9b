/*
 * Runs the lifecycle of objects in a hierarchy: who owns the components, which objects count as
 * active, and when Awake, OnEnable and OnDisable fire. SetActive first recomputes
 * activeInHierarchy_ over the whole subtree and only then walks it with callbacks, so a callback
 * sees the final state of its relatives. The flags awoken_ and onEnableCalled_ on each component
 * keep calls from repeating, whether they come from AttachComponent or Activate. Callbacks may
 * change the tree, so the walks check state again after them.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

namespace {
// The children when a walk over them starts (callbacks may add or remove some), held without an
// allocation for the usual handful: showing a panel or a coin label walks its children.
class ChildSnapshot {
 public:
  explicit ChildSnapshot(const std::vector<Transform*>& children) : n_(children.size()) {
    if (n_ <= kInline) {
      std::copy(children.begin(), children.end(), inline_);
    } else {
      heap_.assign(children.begin(), children.end());
    }
  }
  // The buffer is chosen from n_ on each call, so 16 children are read from inline_ and 17 from
  // heap_.
  Transform* const* begin() const { return n_ <= kInline ? inline_ : heap_.data(); }
  Transform* const* end() const { return begin() + n_; }

 private:
  static constexpr std::size_t kInline = 16;
  std::size_t n_;
  Transform* inline_[kInline];
  std::vector<Transform*> heap_;
};
}  // namespace

GameObject::GameObject(World& world, std::string n, bool ui) : name(std::move(n)), world_(&world) {
  std::unique_ptr<Transform> t = ui ? std::make_unique<RectTransform>() : std::make_unique<Transform>();
  t->gameObject_ = this;
  // The transform is marked awoken and started from birth, and the lifecycle walks skip it by
  // isTransform_. Being pushed here, it is the first entry of components_.
  t->isTransform_ = true;
  t->awoken_ = true;
  t->started_ = true;
  transform_ = t.get();
  world.RegisterComponent(t.get());
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, bool ui) {
  World& w = World::Current();
  GameObject* g = w.NewObject(name, ui, true);
  w.Place(g, nullptr, nullptr);
  return g;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  world_->RegisterComponent(raw);
  raw->OnAttach();
  // On an inactive or unfinished object Awake is put off: awoken_ stays false, and Activate makes
  // the call later.
  if (!constructing_ && activeInHierarchy_) {
    raw->awoken_ = true;
    raw->Awake();
    // Awake may have deactivated the object or disabled the component.
    if (raw->life()->object && activeInHierarchy_ && raw->enabled_ && !raw->onEnableCalled_) {
      // Set before the call, so an Activate triggered from inside OnEnable does not enter it a
      // second time.
      raw->onEnableCalled_ = true;
      raw->OnEnable();
    }
  }
  return raw;
}

std::string GameObject::Path() const {
  std::string p = name;
  for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject().name + "/" + p;
  return p;
}

std::size_t GameObject::childCount() const { return transform_->children_.size(); }
GameObject* GameObject::childAt(std::size_t i) const { return &transform_->children_[i]->gameObject(); }
GameObject* GameObject::parentObject() const {
  return transform_->parent_ ? &transform_->parent_->gameObject() : nullptr;
}

void GameObject::RecomputeActive(bool parentActive) {
  // An object with activeSelf_ true under an inactive parent gets false here, and passes false on
  // to its own children.
  activeInHierarchy_ = !constructing_ && parentActive && activeSelf_;
  for (Transform* c : transform_->children_) c->gameObject().RecomputeActive(activeInHierarchy_);
}

void GameObject::Activate() {
  if (!activeInHierarchy_) return;
  world_->NoteStartable();
  // Index loops: Awake and OnEnable may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->isTransform_) continue;
    if (!activeInHierarchy_) return;  // a callback deactivated us
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
      // Awake may have removed or shifted components, so c is used again only if slot i still
      // holds it.
      if (i >= components_.size() || components_[i].get() != c) continue;
    }
    if (activeInHierarchy_ && c->enabled_ && !c->onEnableCalled_) {
      c->onEnableCalled_ = true;
      c->OnEnable();
    }
  }
  const ChildSnapshot children(transform_->children_);
  for (Transform* t : children) {
    if (!activeInHierarchy_) return;
    GameObject& g = t->gameObject();
    // A callback of an earlier sibling may have changed this child's state since the snapshot was
    // taken.
    if (g.life()->object && g.activeInHierarchy_) g.Activate();
  }
}

void GameObject::Deactivate() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->isTransform_) continue;
    // Pairs each OnDisable with an earlier OnEnable; a component that was never enabled gets no
    // call, though its coroutines are stopped all the same.
    if (c->onEnableCalled_) {
      c->onEnableCalled_ = false;
      c->OnDisable();
    }
    world_->StopAllCoroutines(c);
  }
  const ChildSnapshot children(transform_->children_);
  for (Transform* t : children) t->gameObject().Deactivate();
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  if (constructing_) return;
  // A root has no parent to hold it back, so it counts as having an active one.
  const bool parentActive = !transform_->parent() || transform_->parent()->gameObject().activeInHierarchy_;
  // Under an inactive parent this is false: switching off then only stores the flag, and switching
  // on recomputes to false, so Activate returns at once.
  const bool was = activeInHierarchy_;
  // Objects leaving the active hierarchy: OnDisable first, while they still read as active.
  if (was && !value) {
    // The subtree reads as inactive during its OnDisable calls.
    RecomputeActive(parentActive);
    Deactivate();
  } else if (!was && value) {
    RecomputeActive(parentActive);
    Activate();
  }
}

}  // namespace engine

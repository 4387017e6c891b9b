// Object storage, placement, activation and removal of the World.
#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

// The object is owned by objects_ from here on, and callers get a plain pointer. The constructing
// flag stays as passed until Place clears it for the whole subtree.
GameObject* World::NewObject(const std::string& name, bool ui, bool constructing) {
  auto go = std::unique_ptr<GameObject>(new GameObject(*this, name, ui));
  GameObject* raw = go.get();
  raw->constructing_ = constructing;
  // Read before the push, so it names the slot the object is about to take: with 5 objects stored
  // it becomes 5. FreeObject relies on it to find the object without a search.
  raw->storageIndex_ = objects_.size();
  objects_.push_back(std::move(go));
  return raw;
}

Scene* World::CreateScene(const std::string& name) {
  auto s = std::make_unique<Scene>();
  s->name_ = name;
  s->handle_ = nextSceneHandle_++;
  Scene* raw = s.get();
  scenes_.push_back(std::move(s));
  if (!activeScene_) activeScene_ = raw;
  return raw;
}

void World::UnloadScene(Scene* scene) {
  if (!scene) return;
  // A copy, because RemoveObjectTree erases each root from scene->roots_ while this loop is still
  // running.
  auto roots = scene->roots_;
  // One pass over the behaviour list for the whole scene, not one per root object.
  ++iterating_;
  for (GameObject* r : roots) RemoveObjectTree(r);
  --iterating_;
  if (!iterating_) MergePendingBehaviours();
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == scene; });
  if (it == scenes_.end()) return;
  scene->loaded_ = false;
  // Moved out before the erase, so the Scene lives until this function returns and the pointer is
  // still valid in the comparison below.
  std::unique_ptr<Scene> keep = std::move(*it);
  scenes_.erase(it);
  // The first remaining scene takes over. With none left activeScene_ is null, and Place makes an
  // "Untitled" scene when it next needs one.
  if (activeScene_ == scene) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

// With a parent given, the scene argument is ignored: settle copies the scene from the parent.
// Only an object without a parent is listed in a scene's roots_.
void World::Place(GameObject* root, Scene* scene, Transform* parent) {
  if (parent) {
    root->transform().SetParent(parent, false);
  } else {
    if (!scene) scene = activeScene_ ? activeScene_ : CreateScene("Untitled");
    root->scene_ = scene;
    scene->roots_.push_back(root);
  }
  // Every object of the subtree leaves construction and gets its scene, then the lifecycle runs
  // in hierarchy order.
  std::function<void(GameObject*)> settle = [&](GameObject* g) {
    g->constructing_ = false;
    // A parent is settled before its children, so each child reads a scene that has already been
    // updated and the root's scene flows down the whole tree.
    if (g->transform_->parent_) g->scene_ = g->transform_->parent_->gameObject().scene_;
    for (Transform* c : g->transform_->children_) settle(&c->gameObject());
  };
  settle(root);
  bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : true;
  root->RecomputeActive(parentActive);
  root->Activate();
}

void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  // Works on the root of the hierarchy, so passing a child moves its whole tree. UnloadScene walks
  // only its own scene's roots_, which is why leaving that list is enough to outlive it.
  GameObject* root = &obj->transform().root()->gameObject();
  // A second call for the same tree ends here; otherwise the root would be listed twice in roots_.
  if (root->scene_ == ddolScene_.get()) return;
  if (root->scene_) {
    auto& roots = root->scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
  }
  std::function<void(GameObject*)> move = [&](GameObject* g) {
    g->scene_ = ddolScene_.get();
    g->dontDestroyOnLoad_ = true;
    for (Transform* c : g->transform_->children_) move(&c->gameObject());
  };
  move(root);
  ddolScene_->roots_.push_back(root);
}

GameObject* World::FindByPath(const std::string& path) const {
  std::string first = path.substr(0, path.find('/'));
  // "A/B/C" splits into "A" and "B/C". Without a slash the first part is the whole path and the
  // rest is empty, so the root itself is the result.
  std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : std::string();
  auto search = [&](const Scene& s) -> GameObject* {
    for (GameObject* r : s.roots_) {
      if (r->name != first) continue;
      if (rest.empty()) return r;
      // A root with the right name but no match below it does not end the search: another root may
      // share the name.
      if (Transform* t = r->transform().Find(rest)) return &t->gameObject();
    }
    return nullptr;
  };
  for (auto& s : scenes_)
    if (GameObject* g = search(*s)) return g;
  return search(*ddolScene_);
}

// ---------------------------------------------------------------- destruction

void World::Destroy(Object* obj, float delay) {
  if (!obj) return;
  if (delay <= 0) obj->destroyPending_ = true;
  // The entry keeps the life record, not the pointer, so RemoveDestroyed can tell that the object
  // went earlier by another way. A negative delay counts as zero: at time 10, a delay of -2 is due
  // at 10.
  destroyQueue_.push_back({obj->life(), time_.time + std::max(0.0f, delay)});
}

void World::DestroyImmediate(Object* obj) {
  if (!obj || !obj->life()->object) return;
  if (GameObject* go = obj->AsGameObject()) {
    RemoveObjectTree(go);
  } else if (Component* c = obj->AsComponent()) {
    // Other methods here use transform_ without a null check, so a Transform may go only together
    // with its object.
    if (c->isTransform_) {
      Log::Error("a Transform cannot be removed from '{}'; destroy the object instead", c->name());
      return;
    }
    RemoveComponent(c);
  }
}

void World::RemoveDestroyed() {
  if (destroyQueue_.empty()) return;
  // The split lists keep their room from frame to frame: removing traffic cars allocates nothing.
  destroyDue_.clear();
  destroyLater_.clear();
  for (auto& p : destroyQueue_) (p.at <= time_.time ? destroyDue_ : destroyLater_).push_back(p);
  // The waiting entries go back before any callback runs, so a Destroy called from OnDestroy
  // appends to destroyQueue_ and not to the list being looped over.
  destroyQueue_.swap(destroyLater_);
  // As a scene unload: the behaviour list is compacted once for all of them.
  ++iterating_;
  for (auto& p : destroyDue_) {
    Object* obj = p.life->object;
    if (!obj) continue;  // already removed
    DestroyImmediate(obj);
  }
  --iterating_;
  if (!iterating_) MergePendingBehaviours();
  destroyDue_.clear();
  // Removals may have queued more (an OnDestroy calling Destroy): those wait for the next frame.
}

void World::RemoveComponent(Component* c) {
  GameObject* go = c->gameObject_;
  if (c->onEnableCalled_) {
    // Cleared before the call, so code that comes back here from OnDisable does not trigger
    // OnDisable a second time.
    c->onEnableCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  StopAllCoroutines(c);
  CancelInvoke(c);
  if (!c->isTransform_) ForgetBehaviour(c);
  c->MarkRemoved();
  auto& comps = go->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
  if (it != comps.end()) {
    // Taken out of the list first, so the destructor runs when components_ no longer holds the
    // component.
    std::unique_ptr<Component> dead = std::move(*it);
    comps.erase(it);
  }
}

void World::RemoveObjectTree(GameObject* go) {
  if (!go || !go->life()->object) return;
  go->destroyPending_ = true;
  // Children first.
  while (!go->transform_->children_.empty())
    RemoveObjectTree(&go->transform_->children_.back()->gameObject());
  go->activeInHierarchy_ = false;
  // Components in reverse order; the transform last.
  for (std::size_t i = go->components_.size(); i-- > 0;) {
    Component* c = go->components_[i].get();
    if (c->onEnableCalled_) {
      c->onEnableCalled_ = false;
      c->OnDisable();
    }
  }
  for (std::size_t i = go->components_.size(); i-- > 0;) {
    // An OnDestroy may remove sibling components. If the call at i = 3 shrinks a list of 4 to 2, i
    // = 2 is out of range and is skipped.
    if (i >= go->components_.size()) continue;
    Component* c = go->components_[i].get();
    if (c->awoken_) c->OnDestroy();
  }
  // Everything after OnDestroy is bookkeeping: no callbacks may reach the object any more.
  while (!go->components_.empty()) {
    Component* c = go->components_.back().get();
    StopAllCoroutines(c);
    CancelInvoke(c);
    if (!c->isTransform_) {
      // Always a hole: the tree's removal may run inside a loop over the behaviours.
      ++iterating_;
      ForgetBehaviour(c);
      --iterating_;
    }
    c->MarkRemoved();
    // The Transform is not popped: the detaching below still uses it. It is freed with the object
    // in FreeObject.
    if (c->isTransform_) break;
    go->components_.pop_back();
  }
  // Detach from the hierarchy.
  Transform* t = go->transform_;
  if (t->parent_) {
    auto& sib = t->parent_->children_;
    // This also ends the parent's loop over its children above, which runs until children_ is
    // empty.
    sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
    t->parent_ = nullptr;
    t->DropWorldPose();
  } else if (go->scene_) {
    auto& roots = go->scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
  }
  go->MarkRemoved();
  FreeObject(go);
  if (!iterating_) MergePendingBehaviours();
}

void World::FreeObject(GameObject* go) {
  std::size_t idx = go->storageIndex_;
  if (idx >= objects_.size() || objects_[idx].get() != go) return;
  std::unique_ptr<GameObject> dead = std::move(objects_[idx]);
  // The last object fills the gap, so removal costs the same at any size but storage order
  // changes. Freeing slot 1 of 5 moves the object from slot 4 to slot 1 and updates its index.
  if (idx != objects_.size() - 1) {
    objects_[idx] = std::move(objects_.back());
    objects_[idx]->storageIndex_ = idx;
  }
  objects_.pop_back();
}

}  // namespace engine

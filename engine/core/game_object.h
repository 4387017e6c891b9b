#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/log/assert.h"

namespace engine {

class Component;
class Transform;
class Scene;
class World;

class GameObject : public Object {
 public:
  ~GameObject() override;
  GameObject* AsGameObject() override { return this; }
  using Object::AsGameObject;

  // A new empty object at the root of the active scene (with a RectTransform when `ui`).
  static GameObject* Create(const std::string& name = "GameObject", bool ui = false);

  std::string name;
  std::string tag = "Untagged";

  int layer() const { return layer_; }
  void SetLayer(int layer) {
    TORBAKK_ASSERT(layer >= 0 && layer < 32, "layers are 0..31");
    layer_ = layer;
  }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Deactivating calls OnDisable on the enabled components of every object that leaves the
  // active hierarchy and stops their timed tasks; activating calls Awake (first time) and OnEnable.
  void SetActive(bool value);

  Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }
  World& world() const { return *world_; }

  template <typename T, typename... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
  }
  // Depth first, this object included; inactive objects only with includeInactive.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Appends to `out`: a caller that keeps its list searches again without allocating.
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    CollectInChildren(out, includeInactive);
  }
  template <typename T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Takes ownership of a component built elsewhere (the scene loader). Awake/OnEnable follow the
  // usual rules unless the object is still under construction.
  Component* AttachComponent(std::unique_ptr<Component> c);

  // Path from the root of its hierarchy, names joined with '/'.
  std::string Path() const;
  std::size_t childCount() const;
  GameObject* childAt(std::size_t i) const;
  GameObject* parentObject() const;

 private:
  friend class World;
  friend class Transform;
  friend class SceneManager;
  friend class SceneBuilder;
  GameObject(World& world, std::string name, bool ui);
  void RecomputeActive(bool parentActive);
  void Activate();    // calls Awake/OnEnable down the hierarchy
  void Deactivate();  // calls OnDisable down the hierarchy
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

  World* world_ = nullptr;
  Scene* scene_ = nullptr;
  std::size_t storageIndex_ = 0;  // slot in the World's object storage
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // true once placed in a scene under active parents
  bool constructing_ = false;       // built by a loader: lifecycle calls wait until it is placed
  bool dontDestroyOnLoad_ = false;
};

}  // namespace engine

namespace engine {
template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (std::size_t i = 0, n = childCount(); i < n; ++i) {
    if (auto* t = childAt(i)->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}
template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive);
  return out;
}
template <typename T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents(out);
  for (std::size_t i = 0, n = childCount(); i < n; ++i) childAt(i)->CollectInChildren(out, includeInactive);
}
template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* g = this; g; g = g->parentObject()) {
    if (auto* c = g->GetComponent<T>()) return c;
  }
  return nullptr;
}
}  // namespace engine

#include "engine/core/component.h"

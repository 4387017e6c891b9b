#pragma once
// The enabled components of one type in a World, in the order they were enabled, kept by the
// components' own OnEnable and OnDisable: systems that visit them every frame (the renderer's
// billboards) read the list instead of walking the scene and testing every component's type.
#include <algorithm>
#include <vector>

#include "engine/core/world.h"

namespace engine {

template <typename T>
class EnabledList : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::EnabledLists;
  // Room for a scene's worth, so that enabling one mid-run does not allocate.
  explicit EnabledList(World& /*world*/) { items_.reserve(64); }

  // For a component's OnAttach: the list exists before the first one is enabled, which may be
  // mid-run (an inactive effect or label shown by the game).
  static void Prepare(T* c) { c->world().template Get<EnabledList<T>>(); }
  // For a component's OnEnable and OnDisable.
  static void Add(T* c) {
    auto& items = c->world().template Get<EnabledList<T>>().items_;
    if (std::find(items.begin(), items.end(), c) == items.end()) items.push_back(c);
  }
  static void Remove(T* c) {
    auto* list = c->world().template Find<EnabledList<T>>();
    if (!list) return;
    auto it = std::find(list->items_.begin(), list->items_.end(), c);
    if (it != list->items_.end()) list->items_.erase(it);
  }
  // Empty when none was ever enabled in `world`.
  static const std::vector<T*>& In(World& world) {
    static const std::vector<T*> kNone;
    auto* list = world.template Find<EnabledList<T>>();
    return list ? list->items_ : kNone;
  }

 private:
  std::vector<T*> items_;
};

}  // namespace engine

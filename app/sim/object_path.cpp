/*
 * Finds a game object from the short text forms a script uses, and scrolls it into view for a
 * click. ResolveObjectPath tries the scene path first, then one of two class searches, which ask
 * the component registry about the class before walking the world. Text that matches nothing gives
 * null.
 */
#include "app/sim/object_path.h"

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_math.h"

namespace app {
namespace {

engine::GameObject* ByClassAndName(engine::World& world, const std::string& cls, const std::string& name) {
  if (!engine::ComponentRegistry::Instance().Find(cls)) return nullptr;
  engine::GameObject* result = nullptr;
  world.ForEachObject(
      [&](engine::GameObject& g) {
        // The walk has no early exit, so once a match is held the remaining objects are skipped
        // here.
        if (result || g.name != name || !g.activeInHierarchy()) return;
        for (auto& c : g.components())
          if (cls == c->TypeName()) result = &g;
      },
      true);
  return result;
}

engine::GameObject* ByClassField(engine::World& world, const std::string& cls, const std::string& field) {
  const engine::ComponentTypeInfo* info = engine::ComponentRegistry::Instance().Find(cls);
  if (!info) return nullptr;
  auto getter = info->refGetters.find(field);
  if (getter == info->refGetters.end()) return nullptr;
  engine::GameObject* result = nullptr;
  world.ForEachObject(
      [&](engine::GameObject& g) {
        if (result) return;
        for (auto& c : g.components()) {
          if (cls == c->TypeName()) {
            // A null reference leaves result null, so the walk goes on to the next object; the
            // return skips further components of this one.
            result = getter->second(*c);
            return;
          }
        }
      },
      true);
  return result;
}

}  // namespace

engine::GameObject* ResolveObjectPath(engine::World& world, const std::string& path) {
  if (engine::GameObject* g = world.FindByPath(path)) return g;
  // A slash marks a scene path, so such text is not retried as a class form.
  if (path.find('/') != std::string::npos) return nullptr;
  const auto colon = path.find(':');
  // The colon is tested before the dot: "LevelUI:Level 1.5" splits into LevelUI and Level 1.5.
  if (colon != std::string::npos) return ByClassAndName(world, path.substr(0, colon), path.substr(colon + 1));
  const auto dot = path.find('.');
  if (dot == std::string::npos) return nullptr;
  return ByClassField(world, path.substr(0, dot), path.substr(dot + 1));
}

void BringIntoView(engine::World& world, engine::GameObject& go) {
  auto* target = dynamic_cast<engine::RectTransform*>(&go.transform());
  if (!target) return;
  const float w = static_cast<float>(world.screen().width);
  const float h = static_cast<float>(world.screen().height);
  for (engine::GameObject* g = go.parentObject(); g; g = g->parentObject()) {
    auto* scroll = g->GetComponent<engine::ScrollRect>();
    if (!scroll || !scroll->enabled() || !scroll->viewRect()) continue;
    // Measured anew for each scroll view, since scrolling an inner one can move the target. With
    // the target at y 900 and the view at 500, the shift is -400.
    const engine::math::Vector2 at = engine::UIMath::ScreenRect(*target, w, h).center();
    const engine::math::Vector2 view = engine::UIMath::ScreenRect(*scroll->viewRect(), w, h).center();
    scroll->ScrollBy(view - at);
  }
}

}  // namespace app

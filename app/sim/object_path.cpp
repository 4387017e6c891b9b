#include "app/sim/object_path.h"

#include "engine/core/component_registry.h"
#include "engine/core/world.h"

namespace app {

engine::GameObject* ResolveObjectPath(engine::World& world, const std::string& path) {
  if (engine::GameObject* g = world.FindByPath(path)) return g;
  auto dot = path.find('.');
  if (dot == std::string::npos || path.find('/') != std::string::npos) return nullptr;
  std::string cls = path.substr(0, dot), field = path.substr(dot + 1);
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
            result = getter->second(*c);
            return;
          }
        }
      },
      true);
  return result;
}

}  // namespace app

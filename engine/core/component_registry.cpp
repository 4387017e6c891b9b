/*
 * Holds the component types that scene files can name, and gives loading code its error text and
 * object lookup by path.
 */
#include "engine/core/component_registry.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/assert.h"
#include "engine/log/log.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
  // Built on first use, so registrations made during static initialization find it ready whatever
  // their order.
  static ComponentRegistry r;
  return r;
}

ComponentTypeInfo& ComponentRegistry::Add(const std::string& name,
                                          std::function<std::unique_ptr<Component>()> create) {
  TORBAKK_ASSERT(!name.empty(), "a component type has a name");
  // std::map never moves its elements, so the returned reference outlasts later registrations.
  // Registering a name twice replaces create but keeps the fields already there.
  ComponentTypeInfo& info = types_[name];
  if (info.create) Log::Warn("component type '{}' registered twice", name);
  info.name = name;
  info.create = std::move(create);
  return info;
}

const ComponentTypeInfo* ComponentRegistry::Find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : types_) out.push_back(k);
  return out;
}

std::string LoadContext::Where() const {
  std::string w = file.empty() ? std::string("<memory>") : file;
  if (!objectPath.empty()) w += ": object '" + objectPath + "'";
  if (!field.empty()) w += ": field '" + field + "'";
  return w;
}

void LoadContext::Fail(const std::string& what) const { throw ContentError(Where() + ": " + what); }

GameObject* LoadContext::Resolve(const std::string& path) const {
  // For "Truck/Wheel/Hub" this is "Truck", and Find gets "Wheel/Hub". Without a slash it is the
  // whole path. If several roots share the name, the next is tried when Find fails.
  std::string first = path.substr(0, path.find('/'));
  for (GameObject* r : roots) {
    if (r->name != first) continue;
    if (first.size() == path.size()) return r;
    if (Transform* t = r->transform().Find(path.substr(first.size() + 1))) return &t->gameObject();
  }
  Fail("no object at path '" + path + "'");
}

void from_json(const nlohmann::json& j, TemplateRef& t) {
  if (j.is_null()) {
    t.path.clear();
    return;
  }
  t.path = j.get<std::string>();
}
void to_json(nlohmann::json& j, const TemplateRef& t) { j = t.path; }

}  // namespace engine

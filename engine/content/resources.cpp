/*
 * Looks up object templates by resource path, first among those registered in code, then among
 * files already parsed, then on disk, and builds objects from them in the current World. Get
 * throws ContentError for a path it cannot serve, while Instantiate reports that error and returns
 * null, which callers must check for. A tree is built, posed if a position was given, and last
 * handed to Place. Both maps belong to the World, so a new one starts with neither.
 */
#include "engine/content/resources.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/content/content_errors.h"
#include "engine/content/scene_builder.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Templates of one World: those registered in code and those read from files.
struct ResourceCache : Subsystem {
  static constexpr int kOrder = subsystem_order::ResourceCache;
  explicit ResourceCache(World&) {}
  std::map<std::string, nlohmann::json> registered;
  std::map<std::string, nlohmann::json> cache;  // read from files, by resource path
};
ResourceCache& S() { return World::Current().Get<ResourceCache>(); }

bool SafeResourcePath(const std::string& p) {
  // Resource paths come from content files; keep them inside the templates folder.
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos) return false;
  // Compares whole path parts, so "a..b" passes and "a/../b" does not.
  for (auto& part : fs::path(p)) {
    if (part == "..") return false;
  }
  return true;
}

std::string FileFor(const std::string& path) {
  return World::Current().contentDir() + "/templates/" + path + ".json";
}

}  // namespace

void Resources::Register(const std::string& path, nlohmann::json objectJson) {
  // Replaces an earlier template of the same path, and with it the JSON behind references that Get
  // returned for it.
  S().registered[path] = std::move(objectJson);
}

// References that Get returned for templates read from files are invalid after this; registered
// templates stay.
void Resources::ClearCache() { S().cache.clear(); }

bool Resources::Exists(const std::string& path) {
  if (S().registered.count(path)) return true;
  return SafeResourcePath(path) && fs::is_regular_file(FileFor(path));
}

const nlohmann::json& Resources::Get(const std::string& path) {
  auto r = S().registered.find(path);
  if (r != S().registered.end()) return r->second;
  // Found by its resource path first: instantiating a template read before builds no file name.
  auto c = S().cache.find(path);
  if (c != S().cache.end()) return c->second;
  if (!SafeResourcePath(path))
    throw ContentError("template path '" + path + "' is not a plain resource path");
  std::string file = FileFor(path);
  if (!fs::is_regular_file(file)) throw ContentError("no template '" + path + "' (" + file + ")");
  // The right side is evaluated first, so a ReadFile that throws leaves no empty entry in the
  // cache. Adding further entries to a map does not move this one, so the returned reference
  // holds.
  return S().cache[path] = SceneBuilder::ReadFile(file);
}

std::vector<TemplateRef> Resources::LoadAll(const std::string& folder) {
  std::string prefix = folder;
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  std::vector<std::string> names;
  // An empty or unsafe folder skips the disk, but registered names are still searched.
  if (SafeResourcePath(prefix)) {
    fs::path dir = World::Current().contentDir() + "/templates/" + prefix;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) {
      for (auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file() && e.path().extension() == ".json")
          names.push_back(prefix + "/" + e.path().stem().string());
      }
    }
  }
  for (auto& [k, v] : S().registered) {
    // Takes direct children alone, as the directory listing does: for "ui", "ui/button" matches
    // and "ui/menu/item" does not.
    if (k.rfind(prefix + "/", 0) == 0 && k.find('/', prefix.size() + 1) == std::string::npos)
      names.push_back(k);
  }
  // Directory order is unspecified, so sorting makes the result repeatable. It also puts equal
  // names side by side for unique, which leaves one entry for a template both registered and on
  // disk.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<TemplateRef> out;
  for (auto& n : names) out.push_back({n});
  return out;
}

namespace {
// The template's tree, under construction (no lifecycle call yet); null with a log line on bad content.
GameObject* Build(World& w, const TemplateRef& tmpl) {
  try {
    SceneBuilder b(w);
    return b.BuildTemplate(Resources::Get(tmpl.path), "templates/" + tmpl.path + ".json");
  } catch (const ContentError& e) {
    ContentErrors::Report("cannot instantiate '{}': {}", tmpl.path, e.what());
    return nullptr;
  }
}
}  // namespace

GameObject* Instantiate(const TemplateRef& tmpl, Transform* parent) {
  World& w = World::Current();
  GameObject* root = Build(w, tmpl);
  // The object joins its parent's scene, or the active scene when it has no parent.
  if (root) w.Place(root, parent ? parent->gameObject().scene() : w.activeScene(), parent);
  return root;
}

GameObject* Instantiate(const TemplateRef& tmpl, const math::Vector3& position,
                        const math::Quaternion& rotation, Transform* parent) {
  World& w = World::Current();
  GameObject* root = Build(w, tmpl);
  if (!root) return nullptr;
  // Posed before Awake so components see their starting place.
  if (parent) {
    root->transform().SetParent(parent, false);
  }
  root->transform().SetPosition(position);
  root->transform().SetRotation(rotation);
  w.Place(root, parent ? parent->gameObject().scene() : w.activeScene(), parent);
  return root;
}

}  // namespace engine

/*
 * Queues scene loads by name and carries them out later in one pass. LoadScene only appends to the
 * queue; CompletePending drains it through LoadNow, which takes the JSON from the registered
 * scenes or from a small cache of files. LoadNow builds the new objects completely before it
 * unloads anything, so content that fails to build leaves the running scenes in place. The static
 * methods work on the current World.
 */
#include "engine/content/scene_manager.h"

#include <filesystem>

#include "engine/content/content_errors.h"
#include "engine/content/scene_builder.h"
#include "engine/core/game_object.h"
#include "engine/core/static_state.h"
#include "engine/log/log.h"

namespace engine {
namespace {
const bool kReset = StaticState::Register(SceneManager::sceneLoaded);

// The name is joined into a file path, so it has to be a single path element: "level.one" passes,
// "levels/one" does not.
bool SafeSceneName(const std::string& n) {
  return !n.empty() && n.find('/') == std::string::npos && n.find('\\') == std::string::npos && n != "." &&
         n != "..";
}
}  // namespace

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  World::Current().Get<SceneManager>().Queue(name, mode);
}

Scene* SceneManager::GetActiveScene() { return World::Current().activeScene(); }

bool SceneManager::SetActiveScene(Scene* scene) {
  if (!scene || !scene->isLoaded()) return false;
  World::Current().SetActiveScene(scene);
  return true;
}

int SceneManager::sceneCount() { return static_cast<int>(World::Current().scenes().size()); }

Scene* SceneManager::GetSceneAt(int index) {
  auto& s = World::Current().scenes();
  if (index < 0 || index >= static_cast<int>(s.size())) return nullptr;
  return s[static_cast<std::size_t>(index)].get();
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
  for (auto& s : World::Current().scenes())
    if (s->name() == name) return s.get();
  return nullptr;
}

void SceneManager::RegisterScene(const std::string& name, nlohmann::json scene) {
  World::Current().Get<SceneManager>().registered_[name] = std::move(scene);
}

// Registered names skip the name check, as they never become a path. The file is not parsed, so
// malformed content still counts as existing.
bool SceneManager::SceneExists(const std::string& name) {
  World& w = World::Current();
  if (w.Get<SceneManager>().registered_.count(name)) return true;
  return SafeSceneName(name) &&
         std::filesystem::is_regular_file(w.contentDir() + "/scenes/" + name + ".json");
}

void SceneManager::Queue(const std::string& name, LoadSceneMode mode) { queue_.emplace_back(name, mode); }

void SceneManager::CompletePending() {
  if (completing_) return;  // loads requested now join the running pass
  completing_ = true;
  while (!queue_.empty()) {
    // Copies the entry, because pop_front destroys the original while LoadNow still needs the
    // name. A failed load does not stop those queued behind it.
    auto [name, mode] = queue_.front();
    queue_.pop_front();
    LoadNow(name, mode);
  }
  completing_ = false;
}

nlohmann::json SceneManager::ParsedFile(const std::string& file) {
  // Scene files do not change while the game runs, but a stale copy must never be loaded: the
  // file's size and modification time are checked on every load, which costs a stat, not a parse.
  const std::optional<FileStamp> stamp = FileStamp::Of(file);
  for (auto it = parsed_.begin(); it != parsed_.end(); ++it) {
    if (it->file != file) continue;
    if (stamp && it->stamp == *stamp) {
      parsed_.splice(parsed_.begin(), parsed_, it);  // most recently used first
      return nlohmann::json::from_cbor(parsed_.front().packed);
    }
    // The file has changed or its stamp cannot be read, so the packed copy is dropped. The loop
    // must end here, since erasing invalidates the iterator.
    parsed_.erase(it);
    break;
  }
  nlohmann::json data = SceneBuilder::ReadFile(file);
  if (!stamp) return data;  // a file whose size or time cannot be read is parsed every time
  // The stamp dates from before the read, so a file rewritten in between mismatches next time and
  // is parsed again. With room for two, loading A, B, A, C drops B, the least recently used.
  parsed_.push_front({file, *stamp, nlohmann::json::to_cbor(data)});
  while (parsed_.size() > kParsedScenes) parsed_.pop_back();
  return data;
}

bool SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
  const nlohmann::json* data = nullptr;
  nlohmann::json fromFile;  // this load's tree, freed when it is built
  std::string file;
  auto reg = registered_.find(name);
  try {
    if (reg != registered_.end()) {
      data = &reg->second;
      file = "scene " + name;
    } else {
      if (!SafeSceneName(name)) throw ContentError("'" + name + "' is not a scene name");
      file = world_.contentDir() + "/scenes/" + name + ".json";
      fromFile = ParsedFile(file);
      data = &fromFile;
    }
  } catch (const ContentError& e) {
    // Holds the latest failure; a later successful load does not clear it.
    lastError_ = e.what();
    ContentErrors::Report("cannot load scene '{}': {}", name, e.what());
    return false;
  }
  SceneBuilder builder(world_);
  std::vector<GameObject*> roots;
  try {
    roots = builder.BuildScene(*data, file);
  } catch (const ContentError& e) {
    lastError_ = e.what();
    ContentErrors::Report("cannot load scene '{}': {}", name, e.what());
    return false;
  }
  if (mode == LoadSceneMode::Single) {
    // Pointers are gathered first because unloading may change the list being walked.
    std::vector<Scene*> old;
    for (auto& s : world_.scenes()) old.push_back(s.get());
    for (Scene* s : old) world_.UnloadScene(s);
  }
  Scene* scene = world_.CreateScene(name);
  if (mode == LoadSceneMode::Single) {
    world_.SetActiveScene(scene);
    world_.MarkLevelLoaded();
  }
  for (GameObject* r : roots) world_.Place(r, scene, nullptr);
  Log::Debug("scene '{}' loaded ({} root objects)", name, roots.size());
  // Raised last, once the roots are placed. A handler that calls LoadScene extends the queue
  // CompletePending is draining.
  sceneLoaded.Invoke(scene, mode);
  return true;
}

}  // namespace engine

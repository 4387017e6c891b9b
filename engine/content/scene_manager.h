#pragma once
// Loads scenes from content/scenes/<name>.json. Loads are queued and complete at the start of the
// next frame; a load requested while loads complete (from an Awake) completes in the same pass.
#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/file_stamp.h"
#include "engine/core/event.h"
#include "engine/core/world.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

class SceneManager : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::SceneManager;
  explicit SceneManager(World& world) : world_(world) {}

  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static int sceneCount();
  static Scene* GetSceneAt(int index);
  static Scene* GetSceneByName(const std::string& name);
  // Scene JSON provided in code (tests, tools); takes precedence over files.
  static void RegisterScene(const std::string& name, nlohmann::json scene);
  static bool SceneExists(const std::string& name);

  // Raised after a scene's objects are created and awake.
  static inline Event<Scene*, LoadSceneMode> sceneLoaded;

  void Queue(const std::string& name, LoadSceneMode mode);
  // Completes every queued load now (also used to load the first scene outside a frame).
  void CompletePending();
  bool busy() const { return !queue_.empty(); }
  const std::string& lastError() const { return lastError_; }

  void OnCompleteLoads() override { CompletePending(); }

 private:
  // Parsed scene files kept for the next load: the main scene and the level played, packed as
  // CBOR (a quarter of the parsed tree, and read back faster than the text is parsed).
  static constexpr std::size_t kParsedScenes = 2;
  struct ParsedScene {
    std::string file;
    FileStamp stamp;
    std::vector<std::uint8_t> packed;
  };

  bool LoadNow(const std::string& name, LoadSceneMode mode);
  nlohmann::json ParsedFile(const std::string& file);  // throws ContentError
  World& world_;
  std::deque<std::pair<std::string, LoadSceneMode>> queue_;
  std::map<std::string, nlohmann::json> registered_;
  std::list<ParsedScene> parsed_;
  bool completing_ = false;
  std::string lastError_;
};

}  // namespace engine

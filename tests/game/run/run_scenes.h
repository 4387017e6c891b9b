#pragma once
// Small main scenes for the run tests: the managers on one object and empty level scenes.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace runtest {

using nlohmann::json;

inline json Record(const std::string& scene, float order) { return {{"name", scene}, {"order", order}}; }

// Records named after their scenes, orders as listed.
inline json Catalogue(const std::vector<std::pair<std::string, float>>& records) {
  json list = json::array();
  for (auto& [name, order] : records) list.push_back(Record(name, order));
  return list;
}

// "Game" with Upgrades, LevelsManager (testLevel off, the given fields), ChallengeModeManager and
// GameManager; every
// named level scene holds one empty object.
inline void RegisterGame(const json& levelsManagerFields, const std::vector<std::string>& levelScenes) {
  json lm = {{"type", "LevelsManager"},
             {"testLevel", false},
             {"tutorialScene1", "Tutorial_1"},
             {"tutorialScene2", "Tutorial_2"}};
  lm.update(levelsManagerFields);
  json managers = {
      {"name", "Managers"},
      {"components",
       json::array(
           {{{"type", "Upgrades"}}, lm, {{"type", "ChallengeModeManager"}}, {{"type", "GameManager"}}})}};
  engine::SceneManager::RegisterScene("Game", {{"objects", json::array({managers})}});
  for (const std::string& s : levelScenes)
    engine::SceneManager::RegisterScene(s, {{"objects", json::array({{{"name", s + " root"}}})}});
}

inline std::string ActiveScene() {
  engine::Scene* s = engine::SceneManager::GetActiveScene();
  return s ? s->name() : std::string();
}

// Collects log lines at or above a level while alive.
struct LogCapture {
  explicit LogCapture(engine::Log::Level min = engine::Log::Level::Error) {
    token = engine::Log::AddSink([this, min](engine::Log::Level l, const std::string& line) {
      if (l >= min) lines.push_back(line);
    });
  }
  ~LogCapture() { engine::Log::RemoveSink(token); }
  bool Has(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
  int token = 0;
};

}  // namespace runtest

/*
 * Publishes the container as the current instance in Awake, then makes the scene called sceneName
 * active in Start. A scene that is not loaded is logged and the active scene stays as it was.
 */
#include "game/run/levels_container.h"

#include "engine/content/scene_manager.h"
#include "engine/log/log.h"

namespace game {
namespace {
const auto kReg =
    engine::ComponentType<LevelsContainer>("LevelsContainer").Field("sceneName", &LevelsContainer::sceneName);
}  // namespace

void LevelsContainer::Awake() { ins_ = this; }

void LevelsContainer::Start() {
  if (engine::Scene* s = engine::SceneManager::GetSceneByName(sceneName)) {
    engine::SceneManager::SetActiveScene(s);
  } else {
    engine::Log::Error("LevelsContainer on '{}': scene '{}' is not loaded", gameObject().Path(), sceneName);
  }
}

void LevelsContainer::LoadLevels() {
  // Clearing first keeps a repeated call from listing a level twice.
  levels.clear();
  for (Level* l : gameObject().GetComponentsInChildren<Level>(true)) levels.push_back(l);
}

}  // namespace game

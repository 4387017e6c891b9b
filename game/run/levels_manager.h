#pragma once
// The level catalogue and per-level progress. On creation it picks the level scene for this run
// (stored level index modulo the catalogue size, or a tutorial scene) and loads it beside the
// main scene; before the first frame it places the truck and the best-result marker.
#include <optional>
#include <string>
#include <vector>

#include "engine/content/file_stamp.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "game/run/level.h"
#include "game/run/leves_parameters.h"

namespace game {

class LevelsManager : public engine::Component {
 public:
  TORBAKK_COMPONENT(LevelsManager)

  // Store keys; the level index is appended in decimal.
  static constexpr const char* kPrefsLevelCompleted = "Level_Completed_";
  static constexpr const char* kPrefsLevelAttemptsToWin = "Level_AttemptsToWin_";
  static constexpr const char* kPrefsLevelBestProgress = "LevelBestProgress_";
  static constexpr const char* kRoadLayer = "Road";

  std::vector<LevesParameters> levels;  // sorted by order on a normal start
  std::string tutorialScene1;           // first, second and third tutorial steps
  std::string tutorialScene2;           // fourth step
  engine::TemplateRef bestResultPrefs;  // best-result marker
  int lvlToLoad = -1;                   // developer override of the stored level index
  bool testLevel = true;                // developer switch; the shipped main scene sets it false
  std::string levelToLoad;              // scene loaded when testLevel is set
  bool tutorialOnFirstLaunch = false;   // a first launch starts the tutorial (the shipped main scene)

  // Class-wide state, reset for every new World.
  struct Shared {
    std::string sceneToLoadName;
    bool loadFromGame = false;
    bool loadFromLevel = false;
    int LevelsAmount = 0;
    bool lvlToLoadApplied = false;  // the developer override is used once per process
    // The catalogue read last, kept for the next scene load while its file is unchanged.
    struct Catalogue {
      std::string file;
      engine::FileStamp stamp;
      std::vector<LevesParameters> records;
    };
    std::optional<Catalogue> catalogue;
  };
  static Shared shared;

  static LevelsManager* Ins() { return engine::InstanceOf(ins_); }

  static void LevelCompleted(int lvl);
  static bool IsLevelCompleted(int lvl);
  // Reads the counter, stores counter + add (also for add 0) and returns it.
  static int LevelAttemptsToWin(int lvl, int add);
  // Best road progress of the level at the stored level index.
  static float CurrentBestProgress();
  static void SetCurrentBestProgress(float value);
  static Level* CurrLevel() { return Level::Ins(); }

  // The record at the stored level index modulo the catalogue size.
  LevesParameters GetCurrLevel() const;

  // Replaces the player's truck with a fresh copy of the selected truck.
  void LoadVehicle();
  void LoadVehicle(const engine::TemplateRef& truck);
  engine::GameObject* currentVehicle() const { return currentVehicleIns.get(); }

  // Places the marker at the stored best progress; orange marks a record of this run.
  void SetBestResultMarker(bool orange);
  // Only a best progress strictly between 0.01 and 1 gets a marker.
  static bool MarkerProgressInRange(float best) { return best > 0.01f && best < 1.0f; }

  // Records of content/levels/<name>.json ({"levels": [...]}). Throws engine::ContentError naming the
  // file, the record and the key; a catalogue with no records is an error.
  static std::vector<LevesParameters> LoadCatalogue(const std::string& name);
  static std::vector<LevesParameters> ParseCatalogue(const nlohmann::json& j, const std::string& file);

  void Awake() override;
  void Start() override;

 private:
  std::string ChooseScene() const;
  // Who named the scene of this run, for the load error.
  std::string SceneSource() const;

  bool levelMissing_ = false;  // the run has no level scene: no truck is placed

  engine::Ref<engine::GameObject> currentVehicleIns;  // the truck root (its Vehicle is Vehicle::Ins())

  static inline engine::Ref<LevelsManager> ins_;
  friend struct LevelsManagerStatics;
};
inline LevelsManager::Shared LevelsManager::shared;

}  // namespace game

/*
 * Reads the level catalogue, chooses and loads the scene of a run, and keeps per-level progress in
 * the preferences. Loading the component fills levels; Awake sorts them, settles the scene name
 * and loads that scene beside the current one; Start then creates the truck, activates the level
 * scene and places the marker. The scene name passes from Awake to Start through shared, while
 * levelMissing_ stops Start when there is nothing to drive on. Progress keys are built from a
 * level index, which for the best progress is the one held by Upgrades.
 */
#include "game/run/levels_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/content/resources.h"
#include "engine/content/scene_builder.h"
#include "engine/content/scene_manager.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/progression/trucks_manager.h"
#include "game/progression/upgrades.h"
#include "game/props/best_result_marker.h"
#include "game/props/prop_reward.h"
#include "game/run/level_load_error.h"
#include "game/run/tutorial.h"
#include "game/ui/ui.h"
#include "game/vehicle/vehicle.h"

namespace game {

// A friend of LevelsManager, because ins_ is private. It registers shared and ins_ together, so a
// new World starts with neither the old scene choice and kept catalogue nor a reference to the old
// manager.
struct LevelsManagerStatics {
  static bool Register() { return engine::StaticState::Register(LevelsManager::shared, LevelsManager::ins_); }
};

namespace {

const bool kReset = LevelsManagerStatics::Register();

// Accepts a single file name only, so that the path built from it stays directly inside the levels
// directory: "main" passes, while "", "..", and "a/b" are refused.
bool SafeName(const std::string& n) {
  return !n.empty() && n.find('/') == std::string::npos && n.find('\\') == std::string::npos && n != "." &&
         n != "..";
}

// Converts each element through from_json and rethrows its failure with the file and the
// zero-based index, so a bad fourth record reads "file: levels[3]: reason". One bad record rejects
// the whole list; no partial catalogue is returned.
std::vector<LevesParameters> ParseRecords(const nlohmann::json& list, const std::string& file) {
  if (!list.is_array()) throw engine::ContentError(file + ": \"levels\" must be an array of level records");
  std::vector<LevesParameters> out;
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      out.push_back(list[i].get<LevesParameters>());
    } catch (const std::exception& e) {
      throw engine::ContentError(file + ": levels[" + std::to_string(i) + "]: " + e.what());
    }
  }
  if (out.empty()) throw engine::ContentError(file + ": the level catalogue has no records");
  return out;
}

// "levels" holds the records inline and "catalogue" names a file of them. Both assign the same
// member, so if a scene gives both, the one handled last replaces the other. Content errors are
// passed to the load context, which reports them as failures of the scene being loaded.
const auto kReg = engine::ComponentType<LevelsManager>("LevelsManager")
                      .Custom("levels",
                              [](LevelsManager& m, const nlohmann::json& v, engine::LoadContext& ctx) {
                                try {
                                  m.levels = ParseRecords(v, ctx.Where());
                                } catch (const engine::ContentError& e) {
                                  ctx.Fail(e.what());
                                }
                              })
                      .Custom("catalogue",
                              [](LevelsManager& m, const nlohmann::json& v, engine::LoadContext& ctx) {
                                if (!v.is_string())
                                  ctx.Fail("expected the name of a catalogue in content/levels/");
                                try {
                                  m.levels = LevelsManager::LoadCatalogue(v.get<std::string>());
                                } catch (const engine::ContentError& e) {
                                  ctx.Fail(e.what());
                                }
                              })
                      .Field("tutorialScene1", &LevelsManager::tutorialScene1)
                      .Field("tutorialScene2", &LevelsManager::tutorialScene2)
                      .Field("bestResultPrefs", &LevelsManager::bestResultPrefs)
                      .Field("lvlToLoad", &LevelsManager::lvlToLoad)
                      .Field("testLevel", &LevelsManager::testLevel)
                      .Field("levelToLoad", &LevelsManager::levelToLoad)
                      .Field("tutorialOnFirstLaunch", &LevelsManager::tutorialOnFirstLaunch);

std::string Key(const char* prefix, int lvl) { return prefix + std::to_string(lvl); }

}  // namespace

std::vector<LevesParameters> LevelsManager::ParseCatalogue(const nlohmann::json& j, const std::string& file) {
  if (!j.is_object() || !j.contains("levels"))
    throw engine::ContentError(file + ": expected an object with a \"levels\" array");
  return ParseRecords(j["levels"], file);
}

std::vector<LevesParameters> LevelsManager::LoadCatalogue(const std::string& name) {
  if (!SafeName(name)) throw engine::ContentError("'" + name + "' is not a catalogue name");
  const std::string file = engine::World::Current().contentDir() + "/levels/" + name + ".json";
  // Every restart loads "Game" again: the catalogue is parsed once and checked by a stat after.
  const std::optional<engine::FileStamp> stamp = engine::FileStamp::Of(file);
  auto& kept = shared.catalogue;
  if (stamp && kept && kept->file == file && kept->stamp == *stamp) return kept->records;
  // Dropping the old entry before parsing means that a read or parse that throws leaves nothing
  // kept, and the next call tries the file again. Without a stamp nothing is kept either, since a
  // later change could not be noticed.
  kept.reset();
  std::vector<LevesParameters> records = ParseCatalogue(engine::SceneBuilder::ReadFile(file), file);
  if (stamp) kept = Shared::Catalogue{file, *stamp, records};
  return records;
}

void LevelsManager::LevelCompleted(int lvl) {
  engine::World::Current().prefs().SetInt(Key(kPrefsLevelCompleted, lvl), 5);
}

// Any non-zero value counts as completed, which covers the 5 written by LevelCompleted; a level
// with no key reads as 0, not completed.
bool LevelsManager::IsLevelCompleted(int lvl) {
  return engine::World::Current().prefs().GetInt(Key(kPrefsLevelCompleted, lvl), 0) != 0;
}

int LevelsManager::LevelAttemptsToWin(int lvl, int add) {
  engine::Prefs& prefs = engine::World::Current().prefs();
  const std::string key = Key(kPrefsLevelAttemptsToWin, lvl);
  const int count = prefs.GetInt(key, 0) + add;
  prefs.SetInt(key, count);
  return count;
}

// The key uses the stored index as it is, not wrapped to the catalogue size. With five records,
// indices 2 and 7 play the same record but keep separate best values. Getter and setter both
// follow Upgrades::Level(), so a value must be stored before that index moves on.
float LevelsManager::CurrentBestProgress() {
  return engine::World::Current().prefs().GetFloat(Key(kPrefsLevelBestProgress, Upgrades::Level()), 0);
}

void LevelsManager::SetCurrentBestProgress(float value) {
  engine::World::Current().prefs().SetFloat(Key(kPrefsLevelBestProgress, Upgrades::Level()), value);
}

LevesParameters LevelsManager::GetCurrLevel() const {
  if (levels.empty()) {
    engine::Log::Error("LevelsManager on '{}': the level catalogue has no records", gameObject().Path());
    return {};
  }
  const int count = static_cast<int>(levels.size());
  // Adding count before the second remainder keeps the result in 0..count-1 even for a negative
  // index, where % alone gives a negative result. With five records, 7 gives 2, and -1 gives -1,
  // then 4, then 4.
  const int index = ((Upgrades::Level() % count) + count) % count;
  return levels[static_cast<std::size_t>(index)];
}

// The tutorial is asked first and does not need the catalogue, so its scenes can be chosen even
// when levels is empty. An empty result means no scene was named, which Awake turns into the load
// error.
std::string LevelsManager::ChooseScene() const {
  if (Tutorial::IsTutorial()) {
    return Tutorial::CurrStep() == TutorialSteps::TwoMountains ? tutorialScene2 : tutorialScene1;
  }
  if (levels.empty()) return {};
  return GetCurrLevel().name;
}

void LevelsManager::Awake() {
  ins_ = this;
  // Unless loadFromLevel is set, the run counts as started from the game. With loadFromLevel set
  // and loadFromGame still false, the block below is skipped: no sorting, no scene choice and no
  // load.
  if (!shared.loadFromLevel) shared.loadFromGame = true;
  if (shared.loadFromGame) {
    // The override applies once per process, so later restarts continue from the level it set.
    if (lvlToLoad >= 0 && !shared.lvlToLoadApplied) {
      Upgrades::SetLevel(lvlToLoad);
      shared.lvlToLoadApplied = true;
    }
    lvlToLoad = -1;
    // Must come before ChooseScene, which asks Tutorial whether a tutorial step is under way;
    // started later, a first launch would get a catalogue level.
    if (tutorialOnFirstLaunch) Tutorial::StartOnFirstLaunch();
    // GetCurrLevel indexes the list by position, so sorting must precede ChooseScene. Being
    // stable, the sort leaves records with equal order in catalogue order, which keeps the level
    // behind each index the same from one start to the next.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const LevesParameters& a, const LevesParameters& b) { return a.order < b.order; });
    shared.sceneToLoadName = ChooseScene();
    // Test mode replaces the scene already chosen above, so levelToLoad wins over both the
    // tutorial and the catalogue, and it raises the three upgrades to 95.
    if (testLevel) {
      Upgrades::SetCoinsMultiplierLevel(95);
      Upgrades::SetFuelLevel(95);
      Upgrades::SetEngineLevel(95);
      shared.sceneToLoadName = levelToLoad;
    }
    if (shared.sceneToLoadName.empty()) {
      levelMissing_ = true;
      LevelLoadError::Show(SceneSource() + " names no level scene");
    } else if (!engine::SceneManager::SceneExists(shared.sceneToLoadName)) {
      levelMissing_ = true;
      LevelLoadError::Show(SceneSource() + " names the level scene '" + shared.sceneToLoadName +
                           "', which does not exist (content/scenes/" + shared.sceneToLoadName + ".json)");
    } else {
      engine::SceneManager::LoadScene(shared.sceneToLoadName, engine::LoadSceneMode::Additive);
    }
  }
  Upgrades::shared.LevelCoins = 0;
  shared.LevelsAmount = static_cast<int>(levels.size());
}

// Follows the same order of choice as Awake and ChooseScene: test level, tutorial, catalogue. Keep
// them in step, or the error would blame the wrong setting.
std::string LevelsManager::SceneSource() const {
  if (testLevel) return "LevelsManager.levelToLoad (testLevel is set)";
  if (Tutorial::IsTutorial()) {
    const bool second = Tutorial::CurrStep() == TutorialSteps::TwoMountains;
    return std::string("LevelsManager.") + (second ? "tutorialScene2" : "tutorialScene1") +
           " (tutorial step " + std::to_string(static_cast<int>(Tutorial::CurrStep())) + ")";
  }
  // Awake appends " names no level scene", so this fragment ends with "so it" to form a whole
  // sentence.
  if (levels.empty()) return "the level catalogue has no records, so it";
  const int count = static_cast<int>(levels.size());
  return "the level catalogue (record " + std::to_string(((Upgrades::Level() % count) + count) % count) +
         " for level index " + std::to_string(Upgrades::Level()) + ")";
}

void LevelsManager::Start() {
  // Without a level there is no road: a truck would only fall through empty space.
  if (levelMissing_) return;
  LoadVehicle();
  if (engine::Scene* level = engine::SceneManager::GetSceneByName(shared.sceneToLoadName)) {
    engine::SceneManager::SetActiveScene(level);
  } else {
    engine::Log::Error(
        "LevelsManager: level scene '{}' is not loaded; the active scene stays '{}'", shared.sceneToLoadName,
        engine::SceneManager::GetActiveScene() ? engine::SceneManager::GetActiveScene()->name() : "");
  }
  SetBestResultMarker(false);
}

void LevelsManager::LoadVehicle() {
  TrucksManager* tm = TrucksManager::Ins();
  if (!tm) {
    engine::Log::Error("LevelsManager: no TrucksManager in the scene; no truck to drive");
    return;
  }
  LoadVehicle(tm->GetCurrVehiclePref());
}

namespace {
// A run hangs sparks on the truck's colliders and flying coin labels on its coin target, and moves
// the labels of prop hits to the root: their lists get the room with the truck, not in the frame
// of a hit.
void MakeRoomForRunEffects(engine::GameObject& truck) {
  // Without a UI the label count is 0 and no root room is reserved, but the colliders still get
  // theirs. With 20 labels, the coin target gets room for 20 children and the scene for 20 plus
  // kKeptSparkles roots.
  const UI* ui = UI::Ins();
  const std::size_t labels = ui ? ui->coinsAnimList.size() : 0;
  for (engine::Collider* c : truck.GetComponentsInChildren<engine::Collider>(true))
    c->transform().ReserveChildren(PropReward::kKeptSparkles);
  if (Vehicle* v = truck.GetComponentInChildren<Vehicle>(true))
    if (engine::GameObject* target = v->animCoinsTarget.get()) target->transform().ReserveChildren(labels);
  if (engine::Scene* s = ui ? ui->gameObject().scene() : nullptr)
    s->ReserveRoots(labels + PropReward::kKeptSparkles);
}
}  // namespace

void LevelsManager::LoadVehicle(const engine::TemplateRef& truck) {
  // The old truck is given up before the new one is created. If creation fails, currentVehicle()
  // returns null and the error names the template.
  if (engine::GameObject* old = currentVehicleIns.get()) engine::Destroy(old);
  currentVehicleIns = engine::Instantiate(truck);
  if (!currentVehicleIns) {
    engine::Log::Error("LevelsManager: cannot create the truck '{}'", truck.path);
    return;
  }
  MakeRoomForRunEffects(*currentVehicleIns);
}

void LevelsManager::SetBestResultMarker(bool orange) {
  const float best = CurrentBestProgress();
  if (!MarkerProgressInRange(best)) return;
  Level* level = CurrLevel();
  if (!level) return;
  const engine::math::Vector3 point = level->spline.GetPoint(best, 0.001f);
  const engine::math::Vector3 forward = level->spline.GetForward(best, 0.001f);
  engine::RaycastHit hit;
  // The ray starts 500 above the spline point and runs 1000 down, so it finds road up to 500 above
  // or below it: for a point at height 12, from 512 to -488. Only the road layer counts, so props
  // over the road do not lift the marker. With no hit there is no marker.
  if (!engine::Physics::Raycast(point + engine::math::Vector3::up() * 500, engine::math::Vector3::down(),
                                1000, engine::LayerMask::GetMask({kRoadLayer}), hit))
    return;
  // The spline gives the place along the road and the hit gives the height, so the marker rests on
  // the surface; the hit normal tilts it with the slope.
  const engine::math::Vector3 position{point.x, hit.point.y, point.z};
  const engine::math::Quaternion rotation = engine::math::Quaternion::LookRotation(forward, hit.normal);
  if (!bestResultPrefs.valid()) return;
  engine::GameObject* marker = engine::Instantiate(bestResultPrefs, position, rotation);
  if (!marker) return;
  if (auto* m = marker->GetComponent<BestResultMarker>()) {
    m->SetMarker(position, rotation, orange);
  } else {
    engine::Log::Error("LevelsManager: the best-result template '{}' has no BestResultMarker",
                       bestResultPrefs.path);
  }
}

}  // namespace game

/*
 * Starts the main scene with different catalogues, stored progress and manager fields, and checks
 * which level scene LevelsManager brings up. Each start test registers its scenes and stores its
 * state first and then calls Boot, because the choice is made during that first step. Further
 * tests cover reading the catalogue and its error messages, the progress kept in Prefs, replacing
 * the truck, and LevelsContainer making its own scene active. Much of the outcome is held in
 * LevelsManager::shared and Upgrades, and a new World per case keeps the cases apart.
 */
#include "game/run/levels_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/level_load_error.h"
#include "game/run/levels_container.h"
#include "game/run/tutorial.h"
#include "tests/game/run/run_scenes.h"
#include "tests/support/recorder.h"

using namespace game;
using runtest::json;

namespace {

constexpr double kFrame = 1.0 / 60;

// Scenes, prefs and shared fields must be in place before this call. A single step is enough for
// the manager to pick a level and make its scene active.
void Boot(engine::World& w) {
  engine::SceneManager::LoadScene("Game");
  w.Step(kFrame);
}

TEST(LevelsManagerSceneChoice, IndexModuloCountAfterSortingByOrder) {
  engine::World w;
  // 30 records listed in reverse order: sorted, order k sits at index k.
  std::vector<std::pair<std::string, float>> records;
  std::vector<std::string> scenes;
  for (int k = 29; k >= 0; --k) {
    records.emplace_back("L" + std::to_string(k), static_cast<float>(k));
    scenes.push_back("L" + std::to_string(k));
  }
  runtest::RegisterGame({{"levels", runtest::Catalogue(records)}}, scenes);
  // 47 % 30 = 17, so the sorted list gives L17. In the listed, reversed order index 17 would be
  // L12, which shows that sorting came first.
  Upgrades::SetLevel(47);
  Boot(w);
  EXPECT_EQ(LevelsManager::shared.sceneToLoadName, "L17");
  EXPECT_EQ(runtest::ActiveScene(), "L17") << "the level scene becomes active before the first frame";
  // The main scene stays loaded beside the level scene.
  EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
  EXPECT_EQ(LevelsManager::shared.LevelsAmount, 30);
  EXPECT_TRUE(LevelsManager::shared.loadFromGame);
  EXPECT_EQ(LevelsManager::Ins()->GetCurrLevel().name, "L17");
}

TEST(LevelsManagerSceneChoice, EqualOrdersKeepTheirListedOrder) {
  struct Case {
    int level;
    std::string scene;
  };
  // Sorted, the list is B, C, D, A: the three records of order 1 keep their places and A, with
  // order 2, goes last. Level 4 wraps round, 4 % 4 = 0, back to B. A sort that is not stable could
  // shuffle B, C and D.
  for (const Case& c : std::vector<Case>{{0, "B"}, {1, "C"}, {2, "D"}, {3, "A"}, {4, "B"}}) {
    engine::World w;
    runtest::RegisterGame({{"levels", runtest::Catalogue({{"A", 2}, {"B", 1}, {"C", 1}, {"D", 1}})}},
                          {"A", "B", "C", "D"});
    Upgrades::SetLevel(c.level);
    Boot(w);
    EXPECT_EQ(runtest::ActiveScene(), c.scene) << "level " << c.level;
  }
}

TEST(LevelsManagerSceneChoice, TutorialStepsPickTheTutorialScenes) {
  struct Case {
    TutorialSteps step;
    std::string scene;
  };
  // The first three steps share one scene. The stored level matters only at End, where 7 % 2 = 1
  // picks B.
  for (const Case& c : std::vector<Case>{{TutorialSteps::FirstDrive, "Tutorial_1"},
                                         {TutorialSteps::BuyFuel, "Tutorial_1"},
                                         {TutorialSteps::SecondDrive, "Tutorial_1"},
                                         {TutorialSteps::TwoMountains, "Tutorial_2"},
                                         {TutorialSteps::End, "B"}}) {
    engine::World w;
    runtest::RegisterGame({{"levels", runtest::Catalogue({{"A", 1}, {"B", 2}})}},
                          {"A", "B", "Tutorial_1", "Tutorial_2"});
    Tutorial::SetCurrStep(c.step);
    Upgrades::SetLevel(7);
    Boot(w);
    EXPECT_EQ(runtest::ActiveScene(), c.scene) << static_cast<int>(c.step);
  }
}

TEST(LevelsManagerSceneChoice, AFirstLaunchStartsTheTutorialAndAnEndedOneStartsAtLevelZero) {
  struct Case {
    const char* what;
    bool flag;  // tutorialOnFirstLaunch
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*store)(engine::Prefs&);
    std::string scene;
    int step;  // stored afterwards
  };
  // The tutorial starts only when the manager has the flag and Prefs hold no earlier progress. In
  // the other cases step 4, End, is stored and the level index decides: a saved level 1 gives 1 %
  // 2 = 1, scene B, and no saved level gives index 0, scene A.
  const std::vector<Case> cases{
      {"first launch", true, [](engine::Prefs&) {}, "Tutorial_1", 0},
      {"first launch, manager without the flag", false, [](engine::Prefs&) {}, "A", 4},
      {"a save from before the tutorial", true, [](engine::Prefs& p) { p.SetInt(Upgrades::kPrefsLevel, 1); },
       "B", 4},
      {"tutorial over", true, [](engine::Prefs& p) { p.SetInt(Tutorial::kPrefsTutorialSteps, 4); }, "A", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World w;
    // Has to run before Boot, which takes the stored keys as the player's history.
    c.store(w.prefs());
    json fields = {{"levels", runtest::Catalogue({{"A", 1}, {"B", 2}})}, {"tutorialOnFirstLaunch", c.flag}};
    runtest::RegisterGame(fields, {"A", "B", "Tutorial_1", "Tutorial_2"});
    // Something asking before the manager is created must not keep the tutorial off.
    Tutorial::IsTutorial();
    Boot(w);
    EXPECT_EQ(runtest::ActiveScene(), c.scene);
    EXPECT_EQ(Tutorial::CurrStep(), static_cast<TutorialSteps>(c.step));
    EXPECT_EQ(Tutorial::IsTutorial(), c.step != 4);
  }
}

TEST(LevelsManagerSceneChoice, LvlToLoadSetsTheIndexOnceAndRestartsContinue) {
  engine::World w;
  // The override 3 replaces the stored 7. With three records 3 % 3 = 0 picks A, whereas 7 % 3 = 1
  // would have picked B.
  runtest::RegisterGame({{"lvlToLoad", 3}, {"levels", runtest::Catalogue({{"A", 1}, {"B", 2}, {"C", 3}})}},
                        {"A", "B", "C"});
  Upgrades::SetLevel(7);
  Boot(w);
  EXPECT_EQ(Upgrades::Level(), 3);
  EXPECT_EQ(runtest::ActiveScene(), "A");
  // The field is set to -1 once used, which marks the override as spent.
  EXPECT_EQ(LevelsManager::Ins()->lvlToLoad, -1);

  GameManager::Ins()->BeginGameplay();
  // The win raises the stored level from 3 to 4, and 4 % 3 = 1 picks B after the restart. The main
  // scene is loaded again with lvlToLoad 3 still in its data, so applying it a second time would
  // bring back A.
  GameManager::Ins()->GameOver(true);
  GameManager::Ins()->RestartGame(0);
  testsupport::Frames(w, 2, kFrame);
  EXPECT_EQ(Upgrades::Level(), 4) << "the reloaded scene's override is not applied again";
  EXPECT_EQ(runtest::ActiveScene(), "B");
}

TEST(LevelsManagerSceneChoice, TestLevelForcesUpgradesAndItsScene) {
  engine::World w;
  // Scene C is not in the catalogue: with testLevel set, levelToLoad names the scene directly and
  // the stored index plays no part.
  runtest::RegisterGame(
      {{"testLevel", true}, {"levelToLoad", "C"}, {"levels", runtest::Catalogue({{"A", 1}})}}, {"A", "C"});
  Boot(w);
  EXPECT_EQ(runtest::ActiveScene(), "C");
  EXPECT_EQ(Upgrades::EngineLevel(), 95);
  EXPECT_EQ(Upgrades::FuelLevel(), 95);
  EXPECT_EQ(Upgrades::CoinsMultiplierLevel(), 95);
}

TEST(LevelsManagerSceneChoice, DeveloperStartNeitherSortsNorLoads) {
  engine::World w;
  runtest::RegisterGame({{"levels", runtest::Catalogue({{"B", 2}, {"A", 1}})}}, {"A", "B"});
  // These shared fields must be set before Boot. They stand for a level scene that was started
  // directly, so the manager must not load another one.
  LevelsManager::shared.loadFromLevel = true;
  LevelsManager::shared.sceneToLoadName = "B";
  Upgrades::shared.LevelCoins = 40;
  Boot(w);
  EXPECT_FALSE(LevelsManager::shared.loadFromGame);
  EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
  // B has order 2 and would go behind A if the list were sorted, so finding it in front shows that
  // the listed order was kept. The level coins are still reset and the number of levels is still
  // recorded.
  EXPECT_EQ(LevelsManager::Ins()->levels.front().name, "B");
  EXPECT_EQ(Upgrades::shared.LevelCoins, 0);
  EXPECT_EQ(LevelsManager::shared.LevelsAmount, 2);
}

TEST(LevelsManagerSceneChoice, MissingLevelSceneIsALoadErrorOnScreenAndNoTruckIsPlaced) {
  struct Case {
    const char* what;
    int tutorialStep;  // stored step; 4 is End
    json fields;
    const char* named;  // who the message blames
  };
  // Only A is registered by these cases as a level scene. In the tutorial cases the catalogue is
  // valid, so the message has to name the manager field that the stored step selects:
  // tutorialScene1 for steps 0 and 2, tutorialScene2 for step 3.
  const std::vector<Case> cases{
      {"catalogue record",
       4,
       {{"levels", runtest::Catalogue({{"Level_999", 1}})}},
       "the level catalogue (record 0"},
      {"first tutorial scene",
       0,
       {{"levels", runtest::Catalogue({{"A", 1}})}, {"tutorialScene1", "Tutorial_9"}},
       "LevelsManager.tutorialScene1 (tutorial step 0)"},
      {"second tutorial scene",
       3,
       {{"levels", runtest::Catalogue({{"A", 1}})}, {"tutorialScene2", "Tutorial_9"}},
       "LevelsManager.tutorialScene2 (tutorial step 3)"},
      {"no tutorial scene named",
       2,
       {{"levels", runtest::Catalogue({{"A", 1}})}, {"tutorialScene1", ""}},
       "LevelsManager.tutorialScene1 (tutorial step 2) names no level scene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World w;
    // Created before Boot so that it is already listening when the error is logged.
    runtest::LogCapture log;
    w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, c.tutorialStep);
    runtest::RegisterGame(c.fields, {"A"});
    Boot(w);
    // The same text has to reach both the notice on screen and the log, and the main scene must
    // remain the active one.
    LevelLoadError* notice = LevelLoadError::Current();
    ASSERT_NE(notice, nullptr) << "the error is shown on screen";
    EXPECT_NE(notice->message().find(c.named), std::string::npos) << notice->message();
    EXPECT_TRUE(log.Has(c.named));
    EXPECT_EQ(runtest::ActiveScene(), "Game") << "no level was loaded";
    EXPECT_EQ(LevelsManager::Ins()->currentVehicle(), nullptr) << "no truck falls through an empty world";
    EXPECT_TRUE(notice->gameObject().activeInHierarchy());
  }
}

TEST(LevelsManagerCatalogue, EmptyCatalogueIsALoadErrorOfTheMainScene) {
  engine::World w;
  runtest::LogCapture log;
  // A levels key holding an empty array makes loading the main scene itself fail, so no manager
  // exists afterwards. The next test leaves the key out altogether, and there the manager is
  // created.
  runtest::RegisterGame({{"levels", json::array()}}, {});
  Boot(w);
  EXPECT_NE(w.Get<engine::SceneManager>().lastError().find("the level catalogue has no records"),
            std::string::npos)
      << w.Get<engine::SceneManager>().lastError();
  EXPECT_EQ(LevelsManager::Ins(), nullptr);
}

TEST(LevelsManagerCatalogue, ManagerWithoutRecordsLogsInsteadOfDividing) {
  engine::World w;
  runtest::LogCapture log;
  // With no records the level count is 0, and taking the index modulo 0 would be a division by
  // zero. The manager logs the problem, and GetCurrLevel still returns a record, one with an empty
  // name.
  runtest::RegisterGame(json::object(), {});
  Upgrades::SetLevel(5);
  Boot(w);
  EXPECT_TRUE(log.Has("the level catalogue has no records"));
  EXPECT_EQ(LevelsManager::Ins()->GetCurrLevel().name, "");
  EXPECT_EQ(LevelsManager::shared.LevelsAmount, 0);
}

TEST(LevelsManagerCatalogue, BadRecordsNameTheRecordAndKey) {
  struct Case {
    json file;
    std::string expect;
  };
  // Each entry breaks one rule: an unknown key, an unknown name or number for an enum, a wrong
  // type, a missing or empty list, or a number out of range. The value 4000000000 is above the
  // largest signed 32-bit integer, 2147483647. The jungle case has a valid record in front, so the
  // message must give index 1.
  const std::vector<Case> cases{
      {{{"levels", {{{"name", "A"}, {"oder", 1}}}}}, "levels[0]: unknown level record key \"oder\""},
      {{{"levels", {{{"name", "A"}}, {{"name", "B"}, {"type", "jungle"}}}}},
       "levels[1]: \"type\": \"jungle\""},
      {{{"levels", {{{"attention", 8}}}}}, "\"attention\": 8"},
      {{{"levels", {{{"order", "first"}}}}}, "levels[0]"},
      {{{"records", json::array()}}, "expected an object with a \"levels\" array"},
      {{{"levels", json::array()}}, "no records"},
      {{{"levels", {{{"lvl", -1}}}}}, "\"lvl\": -1 is outside"},
      {{{"levels", {{{"lvl", 4000000000}}}}}, "\"lvl\""},
      {{{"levels", {{{"id", 2.5}}}}}, "\"id\": expected a whole number"},
      {{{"levels", {{{"bestTime", {40, -3}}}}}}, "\"bestTime\": -3"},
      {{{"levels", {{{"difficulty", 1e30}}}}}, "\"difficulty\""},
  };
  for (const Case& c : cases) {
    try {
      LevelsManager::ParseCatalogue(c.file, "cat.json");
      // Reached only when the parser did not throw; the dump shows which input got through.
      ADD_FAILURE() << "accepted " << c.file.dump();
    } catch (const engine::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
      // The second argument of ParseCatalogue is the label under which the source appears in
      // messages.
      EXPECT_NE(std::string(e.what()).find("cat.json"), std::string::npos) << e.what();
    }
  }
  // Enum fields can be given as a number or as a name: type 3 reads as mountain, and attention is
  // matched by its name.
  auto ok = LevelsManager::ParseCatalogue(
      {{"levels",
        {{{"name", "A"}, {"type", 3}, {"attention", "uphill"}, {"bestTime", {40, 50}}, {"id", 7}}}}},
      "x");
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_EQ(ok[0].type, LevelType::mountain);
  EXPECT_EQ(ok[0].attention, AttentionEnum::uphill);
  EXPECT_EQ(ok[0].bestTime, (std::vector<float>{40, 50}));
}

TEST(LevelsManagerCatalogue, ShippedCatalogueLoads) {
  engine::World w;
  auto levels = LevelsManager::LoadCatalogue("catalogue");
  ASSERT_GE(levels.size(), 10u);
  // Sets drop duplicates, so a size below the number of records means that two of them share a
  // scene name or an id.
  std::set<std::string> names;
  std::set<int> ids;
  for (auto& l : levels) {
    names.insert(l.name);
    ids.insert(l.id);
    EXPECT_FALSE(l.bestTime.empty()) << l.name;
  }
  EXPECT_EQ(names.size(), levels.size()) << "every record has its own scene";
  EXPECT_EQ(ids.size(), levels.size()) << "challenge identifiers are unique";
  // The name leads out of the levels folder, and the call must end in a ContentError, not in a
  // list.
  EXPECT_THROW(LevelsManager::LoadCatalogue("../scenes/Game"), engine::ContentError);
}

// Every restart loads the catalogue again: it is parsed once, and read anew only when the file
// changed (another size, or the same size and a new time).
TEST(LevelsManagerCatalogue, AChangedCatalogueIsReadAgain) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("torbakk_catalogue_" + std::to_string(::getpid()));
  fs::create_directories(dir / "levels");
  // LoadCatalogue("edited") looks for levels/edited.json below the content folder.
  const fs::path file = dir / "levels" / "edited.json";
  auto write = [&](const std::string& name) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next read.
    std::ofstream(file) << json{{"levels", {{{"name", name}, {"order", 1}}}}}.dump();
  };
  engine::WorldOptions o;
  o.contentDir = dir.string();
  engine::World w(std::move(o));
  auto first = [] { return LevelsManager::LoadCatalogue("edited").at(0).name; };
  write("Level_A");
  EXPECT_EQ(first(), "Level_A");
  EXPECT_EQ(first(), "Level_A");
  write("Level_BB");  // another size
  EXPECT_EQ(first(), "Level_BB");
  write("Level_CC");  // the same size: the time tells
  // Two writes in quick succession can get the same time stamp. Moving it two seconds ahead makes
  // the change visible although the size has not changed.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
  EXPECT_EQ(first(), "Level_CC");
  fs::remove(file);
  EXPECT_THROW(first(), engine::ContentError) << "a kept copy outlived its file";
  fs::remove_all(dir);
}

TEST(LevelsManagerProgress, StoredFlagsCountersAndBestProgress) {
  engine::World w;
  // The second argument is added to the stored count and the new count is returned. Passing 0
  // therefore reads it, while the two calls with 1 give 1 and then 2.
  EXPECT_EQ(LevelsManager::LevelAttemptsToWin(5, 0), 0);
  EXPECT_TRUE(w.prefs().HasKey("Level_AttemptsToWin_5")) << "a read also stores the count";
  EXPECT_EQ(LevelsManager::LevelAttemptsToWin(5, 1), 1);
  EXPECT_EQ(LevelsManager::LevelAttemptsToWin(5, 1), 2);

  EXPECT_FALSE(LevelsManager::IsLevelCompleted(12));
  LevelsManager::LevelCompleted(12);
  // Completion is stored as 5, but the reading side only tells 0 from other integers.
  EXPECT_EQ(w.prefs().GetInt("Level_Completed_12", 0), 5);
  w.prefs().SetInt("Level_Completed_13", 1);
  EXPECT_TRUE(LevelsManager::IsLevelCompleted(13)) << "any value but 0 reads as completed";
  w.prefs().SetFloat("Level_Completed_14", 5);
  EXPECT_FALSE(LevelsManager::IsLevelCompleted(14)) << "a value of another type reads as the default";

  Upgrades::SetLevel(8);
  LevelsManager::SetCurrentBestProgress(0.3f);
  EXPECT_FLOAT_EQ(w.prefs().GetFloat("LevelBestProgress_8", 0), 0.3f);
  // The 0.3 remains stored under level 8; level 9 has no entry yet and reads as 0.
  Upgrades::SetLevel(9);
  EXPECT_EQ(LevelsManager::CurrentBestProgress(), 0) << "keyed by the stored level index at each access";
}

TEST(LevelsManagerVehicle, LoadVehicleReplacesTheTruck) {
  engine::World w;
  engine::Resources::Register("Test/Truck", {{"name", "Truck"}});
  runtest::RegisterGame({{"levels", runtest::Catalogue({{"A", 1}})}}, {"A"});
  Boot(w);
  LevelsManager& lm = *LevelsManager::Ins();
  lm.LoadVehicle(engine::TemplateRef{"Test/Truck"});
  // The Ref turns false once its object is destroyed, which a raw pointer could not show.
  engine::Ref<engine::GameObject> first = lm.currentVehicle();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->scene()->name(), "A") << "the truck belongs to the level scene";
  lm.LoadVehicle(engine::TemplateRef{"Test/Truck"});
  w.Step(kFrame);
  EXPECT_FALSE(first);
  // Each of these objects has one Transform, so a truck left over from the first call would make
  // it four.
  EXPECT_EQ(w.FindObjectsOfType<engine::Transform>().size(), 3u) << "managers, level root and one truck";
}

TEST(LevelsContainer, MakesItsSceneActiveBeforeTheFirstFrame) {
  engine::World w;
  engine::SceneManager::RegisterScene(
      "Pack", {{"objects",
                {{{"name", "c"}, {"components", {{{"type", "LevelsContainer"}, {"sceneName", "Pack"}}}}}}}});
  engine::SceneManager::RegisterScene("Base", {{"objects", {{{"name", "b"}}}}});
  engine::SceneManager::LoadScene("Base");
  // Pack is added on top of Base, so the active scene has to change from one to the other within
  // the single step below.
  engine::SceneManager::LoadScene("Pack", engine::LoadSceneMode::Additive);
  w.Step(kFrame);
  EXPECT_EQ(runtest::ActiveScene(), "Pack");
  EXPECT_NE(LevelsContainer::Ins(), nullptr);
}

}  // namespace

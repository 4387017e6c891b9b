/*
 * Plays runs through GameManager, from scene load to win, loss, refill pause or restart, and
 * checks what they leave behind in events, stored progress, clock, trace and coins. StartGame and
 * BeginTimedLevel register a small catalogue, load the Game scene and run one frame, after which
 * the manager exists; BeginGameplay then starts the run that GameOver ends. Preferences and
 * analytics are reached through the test's World, while flags, run time and level coins sit in
 * shared static state. The refill offer and the marker range are plain functions, tested without a
 * world.
 */
#include "game/run/game_manager.h"

#include <gtest/gtest.h>

#include "engine/content/scene_manager.h"
#include "engine/core/input.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "game/progression/upgrades.h"
#include "game/run/levels_manager.h"
#include "game/run/tutorial.h"
#include "tests/game/run/run_scenes.h"
#include "tests/support/recorder.h"

using namespace game;
using runtest::json;

namespace {

constexpr double kFrame = 1.0 / 60;

// Loads "Game" with a three-level catalogue and runs its first frame.
GameManager& StartGame(engine::World& w) {
  // The tutorial scenes are there for tests that start in the tutorial. The catalogue has just
  // three records; tests that need a higher level index set it after this load.
  runtest::RegisterGame({{"levels", runtest::Catalogue({{"A", 1}, {"B", 2}, {"C", 3}})}},
                        {"A", "B", "C", "Tutorial_1", "Tutorial_2"});
  engine::SceneManager::LoadScene("Game");
  w.Step(kFrame);
  GameManager* gm = GameManager::Ins();
  EXPECT_NE(gm, nullptr);
  // The reference dies with the main scene. Tests that restart hold an engine::Ref or call Ins()
  // again instead of relying on it.
  return *gm;
}

// Callers store sent().size() before an action and pass it as from, which separates that action's
// events from the earlier ones.
std::vector<std::string> EventNames(engine::World& w, std::size_t from = 0) {
  std::vector<std::string> out;
  auto& sent = w.Get<engine::Analytics>().sent();
  for (std::size_t i = from; i < sent.size(); ++i) out.push_back(sent[i].name);
  return out;
}

// The exact strings matter, because the ending of the start event changes with the number of
// digits: 9 gives level_09_start, 10 gives level_10_starts, and 100 gives the general event alone,
// with no per-level name.
TEST(GameManagerAnalytics, PerLevelEventNamesFollowTheLevelIndex) {
  struct Case {
    int level;
    std::vector<std::string> start, won;
  };
  const std::vector<Case> cases{
      {3, {"level_start", "level_03_start"}, {"level_completed", "level_03_completed"}},
      {9, {"level_start", "level_09_start"}, {"level_completed", "level_09_completed"}},
      {10, {"level_start", "level_10_starts"}, {"level_completed", "level_10_completed"}},
      {99, {"level_start", "level_99_starts"}, {"level_completed", "level_99_completed"}},
      {100, {"level_start"}, {"level_completed"}},
  };
  for (const Case& c : cases) {
    engine::World w;
    GameManager& gm = StartGame(w);
    engine::Analytics::SetConsent(true);
    Upgrades::SetLevel(c.level);
    gm.BeginGameplay();
    EXPECT_EQ(EventNames(w), c.start) << "L=" << c.level;
    const std::size_t mark = w.Get<engine::Analytics>().sent().size();
    gm.GameOver(true);
    EXPECT_EQ(EventNames(w, mark), c.won) << "L=" << c.level;
    // The completion reports the level just won, not the advanced index.
    const auto& completed = w.Get<engine::Analytics>().sent()[mark];
    ASSERT_EQ(completed.parameters.size(), 2u);
    EXPECT_EQ(completed.parameters[0].first, "level_id");
    EXPECT_EQ(std::get<std::string>(completed.parameters[0].second), std::to_string(c.level));
    EXPECT_EQ(completed.parameters[1].first, "attempt");
    EXPECT_EQ(std::get<std::string>(completed.parameters[1].second), "0");
  }
}

TEST(GameManagerAnalytics, LossSendsOnlyLevelFailed) {
  engine::World w;
  GameManager& gm = StartGame(w);
  engine::Analytics::SetConsent(true);
  Upgrades::SetLevel(4);
  gm.BeginGameplay();
  const std::size_t mark = w.Get<engine::Analytics>().sent().size();
  gm.GameOver(false);
  EXPECT_EQ(EventNames(w, mark), (std::vector<std::string>{"level_failed"}));
  EXPECT_EQ(Upgrades::Level(), 4);
}

// The rows separate the effects of a win. A normal win moves 4 to 5 and completes level 4; an open
// world win completes it but stays at 4; a tutorial win does neither, yet still adds to the
// winnings counter.
TEST(GameManagerResults, LevelAdvancesOnlyOnANormalModeWinOutsideTheTutorial) {
  struct Case {
    const char* what;
    bool win, openWorld;
    int tutorialStep;  // stored before the first frame; 4 = End
    int levelAfter;
    bool completed;
    int winnings;
  };
  const std::vector<Case> cases{
      {"normal win", true, false, 4, 5, true, 1},
      {"open world win", true, true, 4, 4, true, 1},
      {"tutorial win", true, false, 2, 4, false, 1},
      {"normal loss", false, false, 4, 4, false, 0},
  };
  for (const Case& c : cases) {
    engine::World w;
    w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, c.tutorialStep);
    GameManager& gm = StartGame(w);
    GameManager::SetOpenWorldChallenge(c.openWorld);
    Upgrades::SetLevel(4);
    gm.BeginGameplay();
    gm.GameOver(c.win);
    EXPECT_EQ(Upgrades::Level(), c.levelAfter) << c.what;
    EXPECT_EQ(LevelsManager::IsLevelCompleted(4), c.completed) << c.what;
    EXPECT_EQ(GameManager::WinningsCounter(), c.winnings) << c.what;
    EXPECT_EQ(GameManager::shared.LastGameWon, c.win) << c.what;
  }
}

TEST(GameManagerResults, ReplaysOfACompletedLevelCountAttempts) {
  engine::World w;
  GameManager& gm = StartGame(w);
  engine::Analytics::SetConsent(true);
  Upgrades::SetLevel(2);
  auto attemptOfLast = [&](const std::string& name) -> std::string {
    auto& sent = w.Get<engine::Analytics>().sent();
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->name == name) return std::get<std::string>(it->parameters.at(1).second);
    return "none";
  };
  gm.BeginGameplay();
  gm.GameOver(false);
  gm.BeginGameplay();
  EXPECT_EQ(attemptOfLast("level_start"), "0") << "a level never completed counts no attempts";
  EXPECT_EQ(LevelsManager::LevelAttemptsToWin(2, 0), 0);

  // From here each BeginGameplay counts as an attempt, even when the earlier run was not ended:
  // the first reports 1, the second 2, and the win repeats the 2 of its own start.
  LevelsManager::LevelCompleted(2);
  gm.BeginGameplay();
  EXPECT_EQ(attemptOfLast("level_start"), "1");
  gm.BeginGameplay();
  gm.GameOver(true);
  EXPECT_EQ(attemptOfLast("level_completed"), "2");
  EXPECT_EQ(LevelsManager::LevelAttemptsToWin(2, 0), 2);
}

// A lower result must not overwrite a better one: 0.4 leaves 0.5 in place, 0.65 replaces it. The
// key ends in the level index, so each level has its own record.
TEST(GameManagerResults, BestProgressIsKeptOnlyWhenBeaten) {
  engine::World w;
  StartGame(w);
  GameManager& gm = *GameManager::Ins();
  Upgrades::SetLevel(6);
  LevelsManager::SetCurrentBestProgress(0.5f);
  gm.RecordBestProgress(0.4f);
  EXPECT_FLOAT_EQ(LevelsManager::CurrentBestProgress(), 0.5f);
  gm.RecordBestProgress(0.65f);
  EXPECT_FLOAT_EQ(LevelsManager::CurrentBestProgress(), 0.65f);
  EXPECT_FLOAT_EQ(w.prefs().GetFloat("LevelBestProgress_6", 0), 0.65f);
  // A win clears the record of the level it completes.
  gm.BeginGameplay();
  gm.GameOver(true);
  // The default of -1 tells a stored 0 from a missing key. The key names level 6, the level that
  // was won, whatever the index is after the win.
  EXPECT_FLOAT_EQ(w.prefs().GetFloat("LevelBestProgress_6", -1), 0);
}

// One level with a challenge time of 65 s, its run begun.
void BeginTimedLevel(engine::World& w) {
  json record = runtest::Record("A", 1);
  // The expected 65 s lies midway between these two values. The pair must be in the record before
  // the Game scene loads.
  record["bestTime"] = {60, 70};
  runtest::RegisterGame({{"levels", json::array({record})}}, {"A"});
  engine::SceneManager::LoadScene("Game");
  w.Step(kFrame);
  GameManager::Ins()->BeginGameplay();
}

// Times print as minutes, seconds and hundredths: 67.25 s is 1 minute, 7 seconds and 25
// hundredths. 67.25 has an exact binary value, so the last field does not hang on rounding.
TEST(GameManagerResults, WinLogsTheChallengeTimeAgainstTheRunTime) {
  engine::World w;
  runtest::LogCapture log(engine::Log::Level::Info);
  BeginTimedLevel(w);
  GameManager::shared.timeFromStart = 67.25f;
  GameManager::Ins()->GameOver(true);
  EXPECT_TRUE(log.Has("Best time: 01:05:00, your time: 01:07:25")) << ::testing::PrintToString(log.lines);
}

TEST(GameManagerResults, EndsOfRunsAreInfoNotErrors) {
  for (bool win : {true, false}) {
    SCOPED_TRACE(win);
    engine::World w;
    BeginTimedLevel(w);
    std::vector<std::pair<engine::Log::Level, std::string>> lines;
    // Attached after the run has begun, so the list holds only what GameOver logs. It is removed
    // before the list goes out of scope, since the sink holds a reference to it.
    const int token = engine::Log::AddSink(
        [&](engine::Log::Level l, const std::string& line) { lines.emplace_back(l, line); });
    GameManager::Ins()->GameOver(win);
    engine::Log::RemoveSink(token);
    bool logged = false;
    for (auto& [level, line] : lines) {
      EXPECT_LT(level, engine::Log::Level::Warn) << line;
      logged = logged || line.find(win ? "Best time" : "game over") != std::string::npos;
    }
    EXPECT_TRUE(logged);
  }
}

TEST(GameManagerResults, BestResultMarkerNeedsProgressStrictlyInsideTheRoad) {
  struct Case {
    float best;
    bool placed;
  };
  for (const Case& c : std::vector<Case>{{0, false},
                                         {0.01f, false},
                                         {0.0101f, true},
                                         {0.5f, true},
                                         {0.999f, true},
                                         {1, false},
                                         {1.2f, false}}) {
    EXPECT_EQ(LevelsManager::MarkerProgressInRange(c.best), c.placed) << c.best;
  }
}

// Progress must be past the threshold, the restart button unused and the level above 1. Fuel of 5
// is low enough even in a tank of 1000; with 8 the share decides, so 8 of 50 passes and 8 of 30
// fails. A small share alone is not enough: 12 of 100 is refused.
TEST(GameManagerRefill, OfferConditionsAtTheirBoundaries) {
  struct Case {
    const char* what;
    GameManager::RefillState s;
    bool shown;
  };
  // progress, threshold, restart used, level, fuel, capacity
  const std::vector<Case> cases{
      {"at the threshold", {0.7f, 0.7f, false, 5, 3, 50}, false},
      {"just past it", {0.7001f, 0.7f, false, 5, 3, 50}, true},
      {"remote threshold", {0.75f, 0.8f, false, 5, 3, 50}, false},
      {"fuel 5 whatever the capacity", {0.9f, 0.7f, false, 5, 5, 1000}, true},
      {"fuel 8 of 50 (16 %)", {0.9f, 0.7f, false, 5, 8, 50}, true},
      {"fuel 8 of 30 (27 %)", {0.9f, 0.7f, false, 5, 8, 30}, false},
      {"fuel 10 of 60", {0.9f, 0.7f, false, 5, 10, 60}, true},
      {"fuel 12 below 20 %", {0.9f, 0.7f, false, 5, 12, 100}, false},
      {"restart button used", {0.9f, 0.7f, true, 5, 3, 50}, false},
      {"level 1", {0.9f, 0.7f, false, 1, 3, 50}, false},
      {"level 2", {0.9f, 0.7f, false, 2, 3, 50}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(GameManager::RefillConditionsHold(c.s), c.shown) << c.what;
}

// Run time adds up only while the run is live: 30 frames give 0.5, the 30 paused ones add nothing,
// and 15 more give 0.75. Continuing after a loss goes on from 0.75 instead of starting at zero.
TEST(GameManagerClock, RunTimeStopsInARefillPauseAndAfterTheEnd) {
  engine::World w;
  GameManager& gm = StartGame(w);
  testsupport::Frames(w, 30, kFrame);
  EXPECT_EQ(GameManager::shared.timeFromStart, 0) << "not started yet";

  gm.BeginGameplay();
  testsupport::Frames(w, 30, kFrame);
  EXPECT_NEAR(GameManager::shared.timeFromStart, 0.5, 1e-4);

  GameManager::SetFlag(GameManager::shared.GameRefill, true);
  testsupport::Frames(w, 30, kFrame);
  EXPECT_NEAR(GameManager::shared.timeFromStart, 0.5, 1e-4);
  GameManager::SetFlag(GameManager::shared.GameRefill, false);
  testsupport::Frames(w, 15, kFrame);
  EXPECT_NEAR(GameManager::shared.timeFromStart, 0.75, 1e-4);

  gm.GameOver(false);
  testsupport::Frames(w, 30, kFrame);
  EXPECT_NEAR(GameManager::shared.timeFromStart, 0.75, 1e-4);
  EXPECT_TRUE(GameManager::shared.GameStared) << "stays set after the run ends";

  gm.ContinueGame();
  EXPECT_TRUE(GameManager::RunLive());
  testsupport::Frames(w, 15, kFrame);
  EXPECT_NEAR(GameManager::shared.timeFromStart, 1.0, 1e-4);
}

TEST(GameManagerFlags, EveryChangeReachesTheRunTraceOnce) {
  std::vector<std::string> lines;
  engine::World w;
  // The sink is added before StartGame so that changes during the scene start would be seen. Flags
  // written with the value they already had must leave no line.
  const int token = engine::Trace::sink.Add([&](const std::string& kind, const json& f) {
    if (kind == "state")
      lines.push_back(f["flag"].get<std::string>() + "=" + (f["value"].get<bool>() ? "1" : "0"));
  });
  GameManager& gm = StartGame(w);
  EXPECT_TRUE(lines.empty()) << "the scene start clears flags that were clear";
  gm.BeginGameplay();
  gm.GameOver(true);
  engine::Trace::sink.Remove(token);
  EXPECT_EQ(lines, (std::vector<std::string>{"GameStared=1", "LastGameWon=1", "GameWin=1"}));
}

TEST(GameManagerStart, SceneStartResetsTheRunAndFillsTheTank) {
  engine::World w;
  // Leftovers of an earlier run are planted before the load, so the checks fail if the scene start
  // skips a reset. The preference must be copied to openWorldChallengeLocal.
  GameManager::shared.GameWin = true;
  GameManager::shared.GameRefill = true;
  GameManager::shared.timeFromStart = 12;
  w.prefs().SetInt(GameManager::kPrefsOpenWorldChallenge, 5);
  GameManager& gm = StartGame(w);
  EXPECT_FALSE(GameManager::shared.GameWin);
  EXPECT_FALSE(GameManager::shared.GameRefill);
  EXPECT_EQ(GameManager::shared.timeFromStart, 0);
  EXPECT_TRUE(GameManager::shared.openWorldChallengeLocal);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_FALSE(engine::Input::multiTouchEnabled());
  EXPECT_GT(Upgrades::Ins()->FuelMax(), 0);
  EXPECT_FLOAT_EQ(Upgrades::CurrentFuel(), Upgrades::Ins()->FuelMax());

  int raised = 0;
  GameManager::EventGameStarted.Add([&] {
    ++raised;
    EXPECT_FALSE(GameManager::shared.GameStared) << "subscribers run before the run counts as started";
  });
  gm.BeginGameplay();
  EXPECT_EQ(raised, 1);
}

// Enabled is stored as 5 and disabled as 0, and the setter updates the shared copy together with
// the preference. The default of -1 shows that 0 was really written.
TEST(GameManagerStart, OpenWorldChallengeIsStoredAsFiveAndMirrored) {
  engine::World w;
  GameManager::SetOpenWorldChallenge(true);
  EXPECT_EQ(w.prefs().GetInt("OpenWorldChallengeEnabled", 0), 5);
  EXPECT_TRUE(GameManager::shared.openWorldChallengeLocal);
  GameManager::SetOpenWorldChallenge(false);
  EXPECT_EQ(w.prefs().GetInt("OpenWorldChallengeEnabled", -1), 0);
  EXPECT_FALSE(GameManager::OpenWorldChallenge());
  w.prefs().SetString("WinningsCounter", "many");
  EXPECT_EQ(GameManager::WinningsCounter(), 0) << "a value of another type reads as the default";
}

TEST(GameManagerRestart, BanksTheRunCoinsAndReloadsTheMainScene) {
  engine::World w;
  GameManager& gm = StartGame(w);
  engine::Ref<GameManager> first = &gm;
  Upgrades::SetCoins(30);
  Upgrades::shared.LevelCoins = 120;
  // A delay of 0.5 s is 30 frames. The check after 20 frames comes before it, the one after 40
  // behind it, with ten frames to spare on each side.
  gm.RestartGameAndOpenChallange(0.5f);
  testsupport::Frames(w, 20, kFrame);
  EXPECT_TRUE(first) << "nothing happens before the delay";
  EXPECT_FALSE(GameManager::shared.openOpenChallengePanel);
  testsupport::Frames(w, 20, kFrame);
  EXPECT_FALSE(first) << "the main scene was reloaded";
  ASSERT_NE(GameManager::Ins(), nullptr);
  // The 120 run coins join the 30 already owned, and the run counter is cleared so that they
  // cannot be banked twice.
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 150);
  EXPECT_EQ(Upgrades::shared.LevelCoins, 0);
  EXPECT_TRUE(GameManager::shared.openOpenChallengePanel);
  EXPECT_EQ(engine::SceneManager::sceneCount(), 2) << "Game and its level";
}

TEST(GameManagerRestart, DeveloperStartReloadsTheLevelScene) {
  engine::World w;
  StartGame(w);
  // With loadFromGame off, a restart loads the named level scene alone, so one scene is open
  // instead of Game plus its level.
  LevelsManager::shared.loadFromGame = false;
  LevelsManager::shared.sceneToLoadName = "B";
  GameManager::Ins()->RestartGame(0);
  testsupport::Frames(w, 2, kFrame);
  EXPECT_EQ(runtest::ActiveScene(), "B");
  EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
}

TEST(GameManagerRestart, DeveloperStartOfATutorialSceneLetsTheTutorialAdvance) {
  engine::World w;
  runtest::RegisterGame({{"levels", runtest::Catalogue({{"T", 1}})}}, {});
  engine::SceneManager::RegisterScene(
      "T", {{"objects",
             json::array({{{"name", "Level"},
                           {"components", json::array({{{"type", "Level"}, {"tutorialSteps", 0}}})}}})}});
  engine::SceneManager::LoadScene("T");
  testsupport::Frames(w, 3, kFrame);
  ASSERT_TRUE(LevelsManager::shared.loadFromLevel);
  EXPECT_EQ(Tutorial::CurrStep(), TutorialSteps::FirstDrive);
  Tutorial::SetCurrStep(TutorialSteps::BuyFuel);  // the first drive was done
  // Each restart loads T again, whose Level still asks for tutorial step 0. BuyFuel must survive
  // that, and the second round shows that one restart does not spoil the next. Ins() is called
  // again because the reload replaces the manager.
  for (int restart = 0; restart < 2; ++restart) {
    ASSERT_NE(GameManager::Ins(), nullptr);
    GameManager::Ins()->RestartGame(0);
    testsupport::Frames(w, 4, kFrame);
    EXPECT_EQ(runtest::ActiveScene(), "T");
    EXPECT_EQ(Tutorial::CurrStep(), TutorialSteps::BuyFuel) << "restart " << restart;
  }
}

}  // namespace

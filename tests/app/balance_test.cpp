/*
 * Tests the balance tool from its parts up to the whole command. The first test parses
 * hand-written traces and checks the simulator arguments, the second walks small made-up level
 * grids through the upgrade path and its checks, and the last runs the real binary on two levels
 * and reads back the files it wrote. The first two need no simulation, so a failure there points
 * at the arithmetic rather than at driving.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/tools/balance_economy.h"
#include "app/tools/balance_report.h"
#include "app/tools/balance_runner.h"
#include "engine/core/content_dir.h"
#include "tests/support/child_process.h"

namespace {
namespace fs = std::filesystem;
using app::BalanceOutcome;
using app::LevelGrid;
using app::PathStep;

TEST(BalanceRunner, ATraceGivesTheWinItsTimeAndTheRunsCoins) {
  struct Case {
    const char* what;
    std::string trace;
    bool ran, won;
    float time, coins;
  };
  // The run's clock starts at this flag, so 1.017 s is taken off both expected times below.
  const std::string started = R"({"t":1.017,"kind":"state","flag":"GameStared","value":true})"
                              "\n";
  // A win is timed by its flag: 31.5 - 1.017 = 30.483, not by the summary's 31.6. A loss is timed
  // by the summary: 12.1 - 1.017 = 11.083, not by the flag's 12.0. Coins come from the summary in
  // both.
  const std::vector<Case> cases{
      {"won",
       started +
           R"({"t":31.5,"kind":"state","flag":"GameWin","value":true})"
           "\n" +
           R"({"kind":"summary","seconds":31.6,"coins":812.5,"progress":0.97})",
       true, true, 30.483f, 812.5f},
      {"lost",
       started +
           R"({"t":12.0,"kind":"state","flag":"GameLose","value":true})"
           "\n" +
           R"({"kind":"summary","seconds":12.1,"coins":90,"progress":0.4})",
       true, false, 11.083f, 90},
      {"no summary", started, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BalanceOutcome o = app::ParseBalanceTrace(c.trace);
    EXPECT_EQ(o.ran, c.ran);
    EXPECT_EQ(o.won, c.won);
    // A trace without a summary did not run, so its time and coins are not checked.
    if (!c.ran) continue;
    EXPECT_NEAR(o.time, c.time, 1e-3);
    EXPECT_FLOAT_EQ(o.coins, c.coins);
  }
  // The five numbers are level, engine, fuel, coin multiplier and starting fuel, in the order the
  // strings below expect them. TutorialSteps=4 is not among them and must be added by the function
  // itself.
  const auto args = app::BalanceSimArguments({40, 10, 20, 5, 12}, "s.json");
  const std::string joined = [&] {
    std::string s;
    for (auto& a : args) s += a + " ";
    return s;
  }();
  for (const char* part :
       {"--pref Prefs_Level=40", "--pref Prefs_EngineLevel=10", "--pref Prefs_FuelLevel=20",
        "--pref Prefs_CoinsMultiplierLevel=5", "--pref FUEL_LEVEL_AT_START_OF_STAGE=12",
        "--pref TutorialSteps=4", "--script s.json"})
    EXPECT_NE(joined.find(part), std::string::npos) << part << " in " << joined;
}

// A level measured on engine {0, 40} x fuel {0}: finishes only with engine 40.
LevelGrid Grid(const std::string& name, int index, bool needsEngine, float coins) {
  LevelGrid g;
  g.name = name;
  g.index = index;
  g.engines = {0, 40};
  g.fuels = {0};
  g.coins = {0};
  BalanceOutcome lost{true, false, 20, coins, 0.6f, ""}, won{true, true, 30, coins * 1.5f, 1, ""};
  // Runs line up with `engines`: entry 0 is engine 0 and entry 1 is engine 40. A win pays 1.5
  // times the coins of a loss and takes 30 s instead of 20.
  g.runs = {needsEngine ? lost : won, won};
  return g;
}

TEST(BalancePath, BuysTheCheapestFinishingUpgradesAndCountsTheReplaysToAffordThem) {
  const app::UpgradePrices prices(2);
  const float engineTo40 = prices.Between("Engine", 0, 40, false);
  ASSERT_GT(engineTo40, 0);
  EXPECT_FLOAT_EQ(prices.Between("Engine", 0, 1, false), 100) << "level 0 costs the base price";
  // The price is 2.5 runs' worth. Winning "easy" brings 1.5 of them, which leaves 1.0, so a single
  // replay is enough before the climb.
  const float perRun = engineTo40 / 2.5f;  // three lost runs pay for it
  const std::vector<LevelGrid> grids{Grid("easy", 0, false, perRun), Grid("climb", 1, true, perRun)};
  const std::vector<PathStep> path = app::CheapestPath(grids, prices);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_TRUE(path[0].winsWithoutUpgrades);
  EXPECT_EQ(path[0].replays, 0);
  EXPECT_EQ(path[0].engine, 0);
  EXPECT_FLOAT_EQ(path[0].wallet, perRun * 1.5f);
  EXPECT_TRUE(path[1].finishable);
  EXPECT_EQ(path[1].engine, 40);
  EXPECT_EQ(path[1].replays, 1) << "the first win's coins cover most of it";
  EXPECT_FLOAT_EQ(path[1].spent, engineTo40);
  // The reference is the winning run's 30 s, not the 20 s of the lost one.
  EXPECT_EQ(path[1].referenceTimes, std::vector<float>{30});

  // Checks: the climb is after the first world; a level finishable by nobody fails.
  EXPECT_TRUE(app::CheckBalance(path, grids, 1).failures.empty());
  std::vector<LevelGrid> bad = grids;
  // Both entries become the lost run, so the climb cannot be won with either engine.
  bad[1].runs = {bad[1].runs[0], bad[1].runs[0]};
  // Needs no upgrades, just like "easy", but has index 2 and so falls outside a first world of one
  // level. That gives two failures and not three.
  bad.push_back(Grid("free", 2, false, perRun));
  const auto checks = app::CheckBalance(app::CheapestPath(bad, prices), bad, 1);
  // Fatal on a mismatch, because the lines below index both entries.
  ASSERT_EQ(checks.failures.size(), 2u);
  EXPECT_NE(checks.failures[0].find("climb: no measured upgrade levels finish it"), std::string::npos);
  EXPECT_NE(checks.failures[1].find("free: finishes with no upgrades after the first world"),
            std::string::npos);

  // A level that only the weaker truck finishes is not finished by a player who bought the engine.
  std::vector<LevelGrid> weaker = grids;
  weaker.push_back(Grid("gentle", 2, false, perRun));
  // The reverse of the climb: engine 0 wins and engine 40 loses. Upgrades carry over along the
  // path, so the engine bought for the climb rules out the winning run.
  weaker[2].runs = {weaker[2].runs[1], weaker[1].runs[0]};
  const std::vector<PathStep> after = app::CheapestPath(weaker, prices);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[1].engine, 40);
  EXPECT_FALSE(after[2].finishable);
}

TEST(BalanceTool, RunsTheAutopilotOnTwoLevelsAndWritesTheReport) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path out = fs::temp_directory_path() / ("torbakk-balance-test-" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  // A copy of the shipped catalogue with a stale time on the first level.
  const fs::path catalogue = out / "catalogue.json";
  nlohmann::json cat;
  {
    std::ifstream in(engine::DefaultContentDir() + "/levels/catalogue.json");
    cat = nlohmann::json::parse(in);
  }
  // 999 is far above the 120 s limit checked below, so a time that was not replaced fails the
  // test.
  cat["levels"][0]["bestTime"] = {999.0};
  // Index 2 is not in the `--levels 0,1` list, so its times must come through the rewrite
  // unchanged.
  const nlohmann::json untouched = cat["levels"][2]["bestTime"];
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // child process opens it.
  std::ofstream(catalogue) << cat.dump(1);
  const int rc = testsupport::RunCommand({TORBAKK_BINARY,
                                          "tools",
                                          "balance",
                                          "--levels",
                                          "0,1",
                                          "--engine",
                                          "0,40",
                                          "--fuel",
                                          "0",
                                          "--coins",
                                          "0",
                                          "--stage2-steps",
                                          "0,40",
                                          "--jobs",
                                          "2",
                                          "--out",
                                          out.string(),
                                          "--catalogue",
                                          catalogue.string(),
                                          "--write-times"});
  ASSERT_EQ(rc, 0);
  {
    std::ifstream in(catalogue);
    cat = nlohmann::json::parse(in);
  }
  // Level_001 finishes with no upgrades: its measured times replace the stale one; the levels not
  // run keep theirs.
  ASSERT_FALSE(cat["levels"][0]["bestTime"].empty());
  // The list was just asserted to be non-empty, so this loop checks at least one time.
  for (const auto& t : cat["levels"][0]["bestTime"]) {
    const double s = t.get<double>();
    EXPECT_GT(s, 5);
    EXPECT_LT(s, 120);
    // 31.5 passes since 315 is whole; 31.52 would give 315.2 and fail.
    EXPECT_NEAR(s * 10, std::round(s * 10), 1e-9) << "stored in tenths of a second";
  }
  EXPECT_EQ(cat["levels"][2]["bestTime"], untouched);
  std::ifstream md(out / "balance.md");
  std::stringstream text;
  text << md.rdbuf();
  const std::string report = text.str();
  for (const char* part : {"## Checks", "## The path", "| 1 | Level_001 |", "| 1 | Level_002 |",
                           "| 2 | Level_001 |", "Stage 2, fuel levels", "![Balance plot](balance.png)"})
    EXPECT_NE(report.find(part), std::string::npos) << part;
  std::ifstream png(out / "balance.png", std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  // A PNG file starts with a non-text byte followed by these three letters, so the comparison
  // skips the first byte.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  fs::remove_all(out);
}

}  // namespace

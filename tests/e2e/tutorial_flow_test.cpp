// End to end: a first launch plays the tutorial's four steps through `torbakk sim`, one process
// per run on the same data folder, as a player restarting the game between runs would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim/sim_runner.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

class TutorialFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("torbakk-tutorial-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // One run; returns its trace lines (the summary last).
  std::vector<json> Run(const json& script) {
    const fs::path file = dir_ / "script.json";
    std::ofstream(file) << script.dump();
    std::vector<std::string> args{"sim",         "--data-dir", (dir_ / "data").string(),
                                  "--seconds",   "90",         "--script",
                                  file.string(), "--trace",    "state,panels,prefs"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    EXPECT_EQ(app::RunSimCommand(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
    std::vector<json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }

  static std::vector<json> Stored(const std::vector<json>& lines, const std::string& key) {
    std::vector<json> r;
    for (auto& l : lines)
      if (l["kind"] == "pref" && l["key"] == key) r.push_back(l["value"]);
    return r;
  }
  static bool Flag(const std::vector<json>& lines, const std::string& flag) {
    for (auto& l : lines)
      if (l["kind"] == "state" && l["flag"] == flag && l["value"] == true) return true;
    return false;
  }
  static bool Shown(const std::vector<json>& lines, const std::string& panel) {
    for (auto& l : lines)
      if (l["kind"] == "panel" && l["name"] == panel && l.value("shown", false)) return true;
    return false;
  }

  fs::path dir_;
};

// The player holds from 1 s, lets go while the tutorial panel explains and taps through its two
// pages, then collects the coins on the game over panel.
json Drive(json before = json::array()) {
  json steps = before;
  for (json s : json::array(
           {{{"at", 1.5}, {"hold", true}},
            {{"when", "panel tutorial panel"}, {"delay", 0}, {"hold", false}},
            {{"when", "panel tutorial panel"},
             {"delay", 1},
             {"click", "UI/tutorial panel/panel1/nextButton"}},
            {{"when", "panel tutorial panel"},
             {"delay", 2.5},
             {"click", "UI/tutorial panel/panel2/nextButton"}},
            {{"when", "panel tutorial panel"}, {"delay", 3.5}, {"hold", true}},
            {{"when", "panel game over panel"}, {"delay", 3}, {"click", "GameOverPanel.getCoinsButton"}},
            {{"when", "panel game over panel"}, {"delay", 5}, {"stop", true}}}))
    steps.push_back(s);
  return steps;
}

TEST_F(TutorialFlow, AFirstLaunchPlaysTheFourStepsInOrderThenTheFirstLevel) {
  // First drive: the start hint, the first hold, the tutorial panel, a dry tank short of the finish.
  std::vector<json> run = Run(Drive());
  EXPECT_EQ(run.back()["scene"], "Tutorial_1");
  EXPECT_EQ(Stored(run, "TutorialSteps"), (std::vector<json>{0, 1}))
      << "stored at launch, then after the loss";
  EXPECT_TRUE(Shown(run, "tutorial panel"));
  EXPECT_TRUE(Flag(run, "GameLose"));
  EXPECT_FALSE(Flag(run, "GameWin"));
  EXPECT_GE(run.back()["wallet"].get<double>(), 100) << "the first drive pays for the first fuel upgrade";

  // The shop step: the fuel upgrade is bought, and the second drive on the same scene is won.
  run = Run(Drive({{{"at", 0.5}, {"click", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel"}}}));
  EXPECT_EQ(run.back()["scene"], "Tutorial_1");
  EXPECT_EQ(Stored(run, "Prefs_FuelLevel"), (std::vector<json>{1}));
  EXPECT_EQ(Stored(run, "TutorialSteps"), (std::vector<json>{2, 3}));
  EXPECT_TRUE(Flag(run, "GameWin"));

  // Over the two mountains of the second scene.
  run = Run(Drive());
  EXPECT_EQ(run.back()["scene"], "Tutorial_2");
  EXPECT_EQ(Stored(run, "TutorialSteps"), (std::vector<json>{4}));
  EXPECT_TRUE(Flag(run, "GameWin"));
  EXPECT_EQ(run.back()["level"], 0) << "tutorial wins do not advance the level";

  // Then the catalogue from its first level.
  run = Run(json::array({{{"at", 1}, {"hold", true}}, {{"at", 4}, {"stop", true}}}));
  EXPECT_EQ(run.back()["scene"], "Level_001");
  EXPECT_TRUE(Stored(run, "TutorialSteps").empty());
  EXPECT_FALSE(Shown(run, "tutorial panel"));
}

}  // namespace

// End to end through `torbakk sim`: the challenge and truck screens reached by play, and the back
// control out of every screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim/sim_runner.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Plays scripted sessions in process and checks the JSON lines they print. Sim writes the script
// into a fresh data folder, runs the command and parses its output into a SimRun, whose methods
// filter those lines by kind. The tests then compare reads, stored preferences and the closing
// line, which holds the final level and open panels. Script steps fire at a fixed time or a delay
// after an event, so their times must leave room for the screens to open.
struct SimRun {
  int code = -1;
  std::string err;
  std::vector<json> lines;
  // The first match strictly later than after; the default of -1 also admits a line at time 0.
  std::optional<json> Panel(const std::string& name, bool shown, double after = -1) const {
    for (auto& l : lines)
      if (l["kind"] == "panel" && l["name"] == name && l["shown"] == shown && l["t"].get<double>() > after)
        return l;
    return std::nullopt;
  }
  std::vector<json> Of(const std::string& kind) const {
    std::vector<json> r;
    for (auto& l : lines)
      if (l["kind"] == kind) r.push_back(l);
    return r;
  }
  // Gives the first read of a path. When a script reads the same path twice, the later one has to
  // come from Of.
  std::optional<json> Read(const std::string& path) const {
    for (auto& l : lines)
      if (l["kind"] == "read" && l["path"] == path) return l;
    return std::nullopt;
  }
};

SimRun Sim(std::vector<std::string> args, const json& script) {
  // The counter keeps runs within one process apart, and the process id separates test processes
  // running at once.
  static int runs = 0;
  const fs::path dir = fs::temp_directory_path() /
                       ("torbakk-screens-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "script.json") << script.dump();
  // The common options go in front, so the caller's own follow them. The tutorial preference keeps
  // a fresh folder from starting the tutorial.
  args.insert(args.begin(),
              {"sim", "--data-dir", (dir / "data").string(), "--script", (dir / "script.json").string(),
               "--pref", "TutorialSteps=4", "--trace", "panels,state,prefs,analytics"});
  // These pointers refer to the strings in args, which must not change until the command returns.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  SimRun r;
  r.code = app::RunSimCommand(static_cast<int>(argv.size()), argv.data(), out, err);
  r.err = err.str();
  std::istringstream in(out.str());
  // Each output line must be valid JSON; a stray line makes parse throw and fails the test.
  for (std::string line; std::getline(in, line);) r.lines.push_back(json::parse(line));
  fs::remove_all(dir);
  return r;
}

// Reports each click that missed its target, so a wrong control path shows up here rather than as
// a puzzling later failure. A run without clicks passes.
void ExpectEveryClickReached(const SimRun& r) {
  for (auto& c : r.Of("click")) EXPECT_TRUE(c["clicked"].get<bool>()) << c.dump();
}

TEST(ScreensByPlay, ChallengeWorldLevelRunBeatenTimeAndBackToNormalMode) {
  // The first level's time was beaten before with a slow 900 s, so a held run beats it again.
  const json script = json::parse(R"([
    {"at": 1, "click": "UI/game panel/ChallengeButton"},
    {"when": "panel choose world panel", "delay": 0.5, "click": "WorldUI:countryside"},
    {"at": 2.5, "click": "LevelUI:Level 1"},
    {"at": 4, "read": "UI/game panel/ChallengeText"},
    {"at": 4.5, "hold": true},
    {"when": "state GameWin", "delay": 6, "click": "GameOverPanel.getCoinsButton"},
    {"at": 45, "read": "UI/choose world panel/Content/Levels/LocationText"},
    {"at": 45, "read": "LevelUI:Level 1"},
    {"at": 46, "click": "UI/choose world panel/Content/BackToNormalMode"},
    {"at": 48, "read": "UI/game panel/LevelText"},
    {"at": 48.5, "stop": true}
  ])");
  SimRun r = Sim({"--seconds", "50", "--pref", "Prefs_Level=15", "--pref", "Level_Is_Time_Beaten_1=5",
                  "--pref", "Level_BestTime_1=900.0"},
                 script);
  ASSERT_EQ(r.code, 0) << r.err;
  ExpectEveryClickReached(r);
  auto headline = r.Read("UI/game panel/ChallengeText");
  ASSERT_TRUE(headline);
  EXPECT_EQ((*headline)["text"], "Challenge 1");
  bool won = false;
  for (auto& l : r.Of("state"))
    if (l["flag"] == "GameWin" && l["value"] == true) won = true;
  ASSERT_TRUE(won) << "a held run finishes the first level";
  auto list = r.Read("UI/choose world panel/Content/Levels/LocationText");
  ASSERT_TRUE(list) << "the beaten time returns to the world's list";
  EXPECT_EQ((*list)["text"], "country side");
  EXPECT_TRUE((*list)["active"].get<bool>());
  EXPECT_TRUE(r.Read("LevelUI:Level 1").value()["found"].get<bool>());
  // Back to normal mode restores the level of entry.
  const json& s = r.lines.back();
  EXPECT_EQ(s["level"], 15);
  EXPECT_EQ(r.Read("UI/game panel/LevelText").value()["text"], "LEVEL 16");
  // The stored best time starts at 900, so a smaller value written during the run proves that the
  // new time was saved.
  bool beaten = false;
  for (auto& p : r.Of("pref"))
    if (p["key"] == "Level_BestTime_1" && p["value"].get<double>() < 900) beaten = true;
  EXPECT_TRUE(beaten);
}

TEST(ScreensByPlay, ATruckUnlockedByTheClockIsChosenAndDrivesTheNextRun) {
  const json script = json::parse(R"([
    {"at": 1, "clock": "+20h"},
    {"at": 3, "read": "UI/game panel/ChangeCarButton/ChangeCarText"},
    {"at": 3.1, "click": "UI/game panel/ChangeCarButton"},
    {"when": "panel change car panel", "delay": 0.5, "click": "TruckUI:Truck 1"},
    {"at": 6, "read": "Truck1"},
    {"at": 6.5, "hold": true},
    {"at": 11, "read": "Truck1"},
    {"at": 11, "read": "Truck0"},
    {"at": 11.1, "stop": true}
  ])");
  SimRun r = Sim({"--seconds", "12"}, script);
  ASSERT_EQ(r.code, 0) << r.err;
  ExpectEveryClickReached(r);
  auto text = r.Read("UI/game panel/ChangeCarButton/ChangeCarText");
  ASSERT_TRUE(text);
  EXPECT_TRUE((*text)["active"].get<bool>());
  bool stored = false;
  for (auto& p : r.Of("pref"))
    if (p["key"] == "PREFS_CURRENT_VEHICLE" && p["value"] == 1) stored = true;
  EXPECT_TRUE(stored);
  // This is the read at 6 s, before the throttle is held, and serves as the starting position for
  // the comparison below.
  auto truck = r.Read("Truck1");
  ASSERT_TRUE(truck);
  EXPECT_TRUE((*truck)["found"].get<bool>()) << "the scene has truck 1's template";
  // The run that follows drives it: it has left its start, and truck 0 is gone.
  std::vector<json> reads;
  // Keeps the two reads at 11 s, in script order: Truck1 first, then Truck0. The size check must
  // precede the indexing.
  for (auto& l : r.Of("read"))
    if (l["t"].get<double>() > 10) reads.push_back(l);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_TRUE(reads[0]["found"].get<bool>());
  // Compares z in either direction; more than 5 units from the start shows that the chosen truck
  // really drove.
  EXPECT_GT(std::abs(reads[0]["position"][2].get<double>() - (*truck)["position"][2].get<double>()), 5);
  EXPECT_FALSE(reads[1]["found"].get<bool>());
}

TEST(ScreensByPlay, TheBackControlLeadsFromEveryScreenToTheStartScreen) {
  struct Case {
    const char* name;
    json steps;
    int backs;  // presses of the back control to the start screen
  };
  // The opening steps end by 2.1 s, well before the first back press at 4 s. The last case sets
  // its record count before clicking the button that leads from the worlds to the trucks, so two
  // screens have to be left.
  const Case cases[] = {
      {"settings", json::parse(R"([{"at": 1, "click": "UI/game panel/SettingsButton"}])"), 1},
      {"trucks", json::parse(R"([{"at": 1, "click": "UI/game panel/ChangeCarButton"}])"), 1},
      {"worlds", json::parse(R"([{"at": 1, "click": "UI/game panel/ChallengeButton"}])"), 1},
      {"levels", json::parse(R"([{"at": 1, "click": "UI/game panel/ChallengeButton"},
                                 {"at": 2, "click": "WorldUI:city"}])"),
       2},
      {"trucks from the worlds", json::parse(R"([{"at": 1, "click": "UI/game panel/ChallengeButton"},
                                 {"at": 2, "pref": {"Prefs_AmountBeatenRecords": 15}},
                                 {"at": 2.1, "click": "UI/choose world panel/Content/Worlds/BeatTimeBox/BeatTimeButton"}])"),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json script = c.steps;
    // Presses are 1.5 s apart, at 4 s and 5.5 s for two, which gives a screen time to close before
    // the next press.
    for (int i = 0; i < c.backs; ++i) script.push_back({{"at", 4 + 1.5 * i}, {"back", true}});
    script.push_back({{"at", 13}, {"stop", true}});
    SimRun r = Sim({"--seconds", "14", "--pref", "Prefs_Level=15"}, script);
    ASSERT_EQ(r.code, 0) << r.err;
    ExpectEveryClickReached(r);
    const json& s = r.lines.back();
    // The whole list must match, so a screen left open beside the start screen fails too.
    EXPECT_EQ(s["panels"], json::array({"game panel"})) << s.dump();
  }
}

}  // namespace

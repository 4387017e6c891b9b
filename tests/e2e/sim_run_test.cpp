// End to end: the whole game headless through `torbakk sim`, each run in a fresh data folder.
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

constexpr double kFrame = 1.0 / 60;

struct Trace {
  int code = -1;
  std::string err;
  std::vector<json> lines;

  std::vector<json> Of(const std::string& kind) const {
    std::vector<json> r;
    for (auto& l : lines)
      if (l["kind"] == kind) r.push_back(l);
    return r;
  }
  // First change of a run flag to `value`.
  std::optional<json> State(const std::string& flag, bool value = true, double after = -1) const {
    for (auto& l : lines)
      if (l["kind"] == "state" && l["flag"] == flag && l["value"] == value && l["t"].get<double>() > after)
        return l;
    return std::nullopt;
  }
  std::optional<json> Analytics(const std::string& name, double after = -1) const {
    for (auto& l : lines)
      if (l["kind"] == "analytics" && l["name"] == name && l["t"].get<double>() > after) return l;
    return std::nullopt;
  }
  std::optional<json> Panel(const std::string& name, bool shown, double after = -1) const {
    for (auto& l : lines)
      if (l["kind"] == "panel" && l["name"] == name && l.contains("shown") && l["shown"] == shown &&
          l["t"].get<double>() > after)
        return l;
    return std::nullopt;
  }
  std::optional<json> Ad(const std::string& event, double after = -1) const {
    for (auto& l : lines)
      if (l["kind"] == "ad" && l["event"] == event && l["t"].get<double>() > after) return l;
    return std::nullopt;
  }
  std::vector<json> Prefs(const std::string& key) const {
    std::vector<json> r;
    for (auto& l : lines)
      if (l["kind"] == "pref" && l["key"] == key) r.push_back(l);
    return r;
  }
  const json& Summary() const { return lines.back(); }
};

// A sim run with its own data folder, removed afterwards.
class SimEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // `again`: the same data folder as the previous run, as a player's next launch.
  Trace Run(std::vector<std::string> args, const std::string& script = "", bool again = false) {
    static int runs = 0;
    if (!again || dir_.empty()) {
      dir_ = fs::temp_directory_path() /
             ("torbakk-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
      fs::remove_all(dir_);
      fs::create_directories(dir_);
    }
    // These runs play levels; a first launch would start the tutorial.
    args.insert(args.begin(), {"sim", "--data-dir", (dir_ / "data").string(), "--pref", "TutorialSteps=4"});
    if (!script.empty()) {
      const fs::path file = dir_ / "script.json";
      std::ofstream(file) << script;
      args.push_back("--script");
      args.push_back(file.string());
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    Trace t;
    t.code = app::RunSimCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    t.err = err.str();
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) t.lines.push_back(json::parse(line));
    return t;
  }

  fs::path dir_;
};

double T(const json& line) { return line["t"].get<double>(); }

// Reads of the truck every `step` seconds from `from` to `to`, as script steps.
std::string TruckReads(double from, double to, double step) {
  json steps = json::array();
  for (double t = from; t < to; t += step)
    steps.push_back({{"at", std::round(t * 1000) / 1000}, {"read", "Truck0"}});
  std::string s = steps.dump();
  return s.substr(1, s.size() - 2);
}

struct Sample {
  double t;
  double speed;    // km/h over the interval before t
  double forward;  // m/s along the road's start direction (+z), negative when rolling back
  json position;
};

std::vector<Sample> TruckSpeeds(const Trace& trace) {
  std::vector<Sample> r;
  std::optional<json> prev;
  for (auto& l : trace.Of("read")) {
    if (l["path"] != "Truck0" || !l["found"].get<bool>()) continue;
    if (prev) {
      const auto& a = (*prev)["position"];
      const auto& b = l["position"];
      const double dt = T(l) - T(*prev);
      double d2 = 0;
      for (int i = 0; i < 3; ++i) d2 += std::pow(b[i].get<double>() - a[i].get<double>(), 2);
      r.push_back({T(l), std::sqrt(d2) / dt * 3.6, (b[2].get<double>() - a[2].get<double>()) / dt, b});
    }
    prev = l;
  }
  return r;
}

TEST_F(SimEndToEnd, HeldThrottleOnAFreshFolderEndsTheFirstLevelWithItsEventsAndThePanel) {
  Trace t = Run({"--hold", "--seconds", "180"});
  ASSERT_EQ(t.code, 0) << t.err;
  ASSERT_EQ(t.Summary()["kind"], "summary");

  auto started = t.State("GameStared");
  ASSERT_TRUE(started);
  EXPECT_NEAR(T(*started), 1.0, 2 * kFrame) << "the hold from 1 s starts the run";
  auto start = t.Analytics("level_start");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->at("parameters")["level_id"], "0");
  EXPECT_TRUE(t.Analytics("level_00_start"));

  auto won = t.State("GameWin");
  auto lost = t.State("GameLose");
  ASSERT_TRUE(won || lost) << "180 s of throttle must end the run";
  ASSERT_FALSE(won && lost);
  const double end = T(won ? *won : *lost);
  EXPECT_GT(end, T(*started));
  auto ended = t.Analytics(won ? "level_completed" : "level_failed");
  ASSERT_TRUE(ended);
  EXPECT_NEAR(T(*ended), end, kFrame);
  EXPECT_EQ(ended->at("parameters")["level_id"], "0");
  if (won) {
    EXPECT_TRUE(t.Analytics("level_00_completed"));
  }

  EXPECT_TRUE(t.Panel("game panel", false, T(*started)));
  auto panel = t.Panel("game over panel", true);
  ASSERT_TRUE(panel);
  EXPECT_NEAR(T(*panel) - end, won ? 5.0 : 1.0, 2 * kFrame);

  const json& s = t.Summary();
  EXPECT_EQ(s["level"], won ? 1 : 0) << "a win advances the stored level";
  EXPECT_EQ(s["panels"], json({"game over panel"}));
  EXPECT_GT(s["distance"].get<double>(), 100);
}

// Level_005 (level index 7) climbs from 8 s on; the tank (10 units) is dry at 11 s and the throttle is off at
// 12 s.
TEST_F(SimEndToEnd, ReleasingOnASlopeWithADryTankStallsTheTruck) {
  const std::string script = "[{\"at\": 1, \"hold\": true}, {\"at\": 12, \"hold\": false}, " +
                             TruckReads(0.5, 40, 0.25) + ", {\"at\": 40, \"stop\": true}]";
  Trace t =
      Run({"--pref", "Prefs_Level=7", "--pref", "TutorialSteps=4", "--trace", "state,panels,analytics,prefs"},
          script);
  ASSERT_EQ(t.code, 0) << t.err;
  EXPECT_FALSE(t.State("GameWin"));
  auto lost = t.State("GameLose");
  ASSERT_TRUE(lost) << "an empty truck must not stand on the road for ever";
  const double loss = T(*lost);
  EXPECT_TRUE(t.Analytics("level_failed", loss - kFrame));
  auto panel = t.Panel("game over panel", true, loss);
  ASSERT_TRUE(panel);
  EXPECT_NEAR(T(*panel) - loss, 1.0, 2 * kFrame);

  // The tank ran dry while held and burns nothing once released.
  auto fuel = t.Prefs("Prefs_CurrentFuel");
  ASSERT_FALSE(fuel.empty());
  const double last = fuel.back()["value"].get<double>();
  EXPECT_LE(last, 0);
  EXPECT_LE(T(fuel.back()), 12 + kFrame);
  EXPECT_FLOAT_EQ(t.Summary()["fuel"].get<float>(), static_cast<float>(last));

  // A stall: under 20 km/h for 3 s, never rolling back (that loss is immediate), and lost before
  // the 4 s below 7 km/h of the slow check could have run out.
  auto samples = TruckSpeeds(t);
  ASSERT_FALSE(samples.empty());
  double fastUntil = -1, slowFrom = -1;
  for (auto& s : samples) {
    if (s.t > loss) break;
    if (s.speed >= 20) fastUntil = s.t;
    if (s.speed >= 7)
      slowFrom = -1;
    else if (slowFrom < 0)
      slowFrom = s.t;
    EXPECT_GT(s.forward, -0.5) << "rolled back at " << s.t;
  }
  ASSERT_GT(fastUntil, 12) << "the truck must be moving after the release";
  // The stall check (3 s under 20 km/h off a climb) or the slow check (4 s under 7 km/h),
  // whichever runs out first.
  EXPECT_GT(loss - fastUntil, 2.7) << "loss at " << loss << ", last at 20 km/h or more " << fastUntil;
  const bool stalled = std::fabs(loss - fastUntil - 3.0) < 0.3;
  const bool slow = slowFrom > 0 && std::fabs(loss - slowFrom - 4.0) < 0.3;
  EXPECT_TRUE(stalled || slow) << "loss at " << loss << ", under 20 km/h from " << fastUntil
                               << ", under 7 km/h from " << slowFrom;
  if (slowFrom > 0) {
    EXPECT_LT(loss - slowFrom, 4.3);
  }
}

// The fuel gauge hangs over the truck: its screen point moves as the truck drives and climbs.
TEST_F(SimEndToEnd, TheFuelGaugeFollowsTheTruckOnTheScreen) {
  Trace t = Run({"--trace", "state"}, R"([{"at": 1, "hold": true}, {"at": 3, "read": "Canister.globalTran"},
      {"at": 6, "read": "Canister.globalTran"}, {"at": 6.1, "stop": true}])");
  ASSERT_EQ(t.code, 0) << t.err;
  auto reads = t.Of("read");
  ASSERT_EQ(reads.size(), 2u);
  ASSERT_TRUE(reads[0]["found"].get<bool>());
  EXPECT_NE(reads[0]["position"], reads[1]["position"]);
}

// On Level_008 (level index 16) the road jumps a chasm; let go early and the truck drops into it.
TEST_F(SimEndToEnd, TooSlowForTheChasmTheTruckFallsAndLoses) {
  const std::string script = "[{\"at\": 1, \"hold\": true}, {\"at\": 9, \"hold\": false}, " +
                             TruckReads(0.5, 30, 0.25) + ", {\"at\": 30, \"stop\": true}]";
  Trace t = Run({"--pref", "Prefs_Level=16", "--pref", "TutorialSteps=4"}, script);
  ASSERT_EQ(t.code, 0) << t.err;
  auto start = t.Analytics("level_start");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->at("parameters")["level_id"], "16");
  EXPECT_FALSE(t.State("GameWin"));
  auto lost = t.State("GameLose");
  ASSERT_TRUE(lost);
  const double loss = T(*lost);
  EXPECT_TRUE(t.Analytics("level_failed", loss - kFrame));

  // Just before the loss the truck was far below the road it left (the road runs at 18..21 m there).
  auto samples = TruckSpeeds(t);
  double roadY = -1e9, yAtLoss = 1e9;
  for (auto& s : samples) {
    const double y = s.position[1].get<double>();
    if (s.t < loss - 1.5) roadY = std::max(roadY, y);
    if (s.t <= loss) yAtLoss = y;
  }
  EXPECT_GT(roadY, 15);
  EXPECT_LT(yAtLoss, roadY - 8) << "the loss must come from the fall, not from a stop on the road";
  // Nothing stopped it first: it was still fast when it left the road.
  double speedBefore = 0;
  for (auto& s : samples)
    if (s.t < loss - 1.5) speedBefore = s.speed;
  EXPECT_GT(speedBefore, 25);
}

TEST_F(SimEndToEnd, AWonRunBanksItsCoinsAndTheReloadedStartScreenShowsTheNextLevel) {
  const std::string script = R"([
    {"at": 0.5, "read": "UI/game panel/LevelText"},
    {"at": 1, "hold": true},
    {"when": "state GameWin", "delay": 0.5, "hold": false},
    {"when": "panel game over panel", "delay": 1.5, "click": "GameOverPanel.getCoinsButton"},
    {"when": "panel game over panel", "delay": 6, "read": "UI/game panel/LevelText"},
    {"when": "panel game over panel", "delay": 7, "hold": true},
    {"when": "panel game over panel", "delay": 9, "stop": true}])";
  Trace t = Run({"--trace", "state,panels,analytics,prefs"}, script);
  ASSERT_EQ(t.code, 0) << t.err;

  auto reads = t.Of("read");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0]["text"], "LEVEL 1");

  auto started = t.State("GameStared");
  ASSERT_TRUE(started);
  EXPECT_NEAR(T(*started), 1.0, 2 * kFrame);
  EXPECT_TRUE(t.Panel("game panel", false, T(*started)));
  auto won = t.State("GameWin");
  ASSERT_TRUE(won) << "the first level is won with the throttle held";
  auto panel = t.Panel("game over panel", true);
  ASSERT_TRUE(panel);
  EXPECT_NEAR(T(*panel) - T(*won), 5.0, 2 * kFrame);

  // The panel counts up to the run's coins; the collect button banks exactly them.
  double runCoins = -1;
  for (auto& l : t.Of("panel"))
    if (l.value("event", "") == "coins_counted" && runCoins < 0) runCoins = l["coins"].get<double>();
  ASSERT_GT(runCoins, 0);
  std::vector<json> clicks = t.Of("click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(clicks[0]["clicked"].get<bool>());
  const double click = T(clicks[0]);
  auto coins = t.Prefs("Prefs_Coins");
  ASSERT_FALSE(coins.empty());
  EXPECT_GT(T(coins.front()), click) << "nothing is banked before the collect button";
  EXPECT_DOUBLE_EQ(coins.back()["value"].get<double>(), runCoins);
  EXPECT_DOUBLE_EQ(t.Summary()["wallet"].get<double>(), runCoins);
  auto closed = t.Panel("game over panel", false, click);
  ASSERT_TRUE(closed);

  // The scene reloads on the next level and a new hold starts it.
  auto reset = t.State("GameStared", false, T(*closed));
  ASSERT_TRUE(reset) << "the reload begins a fresh run state";
  EXPECT_TRUE(t.Panel("game panel", true, T(*reset) - kFrame));
  EXPECT_EQ(reads[1]["text"], "LEVEL 2");
  EXPECT_TRUE(reads[1]["active"].get<bool>());
  auto next = t.Analytics("level_start", T(*closed));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->at("parameters")["level_id"], "1");
  EXPECT_EQ(t.Summary()["level"], 1);
}

// Level_007 (level index 12) lost with the tank just dry, past a refill threshold lowered to 40 %
// of the road: the game over panel offers a refill.
class RefillOffer : public SimEndToEnd {
 protected:
  static constexpr const char* kLevel = "Prefs_Level=12";
  static constexpr const char* kThreshold = "refill_threshold=0.4";

  static std::string Script(const std::string& beforeClick) {
    return R"([{"at": 1, "hold": true}, {"at": 12, "hold": false},
      {"when": "state GameLose", "delay": 1.8, "read": "GameOverPanel.refillButton"},
      {"when": "state GameLose", "delay": 1.9, )" +
           beforeClick + R"(},
      {"when": "state GameLose", "delay": 2, "click": "GameOverPanel.refillButton"},
      {"when": "state GameLose", "delay": 2.5, "hold": true},
      {"when": "state GameLose", "delay": 5, "read": "UI/no video popup"},
      {"when": "state GameLose", "delay": 30, "stop": true}])";
  }
};

TEST_F(RefillOffer, AWatchedVideoRefillsEightyPercentAndTheRunGoesOn) {
  Trace t = Run({"--pref", kLevel, "--pref", "TutorialSteps=4", "--remote", kThreshold, "--remote",
                 "ENABLE_REWARDS=true", "--trace", "state,panels,ads,analytics,prefs"},
                Script(R"("ad": "success")"));
  ASSERT_EQ(t.code, 0) << t.err;
  auto lost = t.State("GameLose");
  ASSERT_TRUE(lost);
  const double loss = T(*lost);
  auto reads = t.Of("read");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_TRUE(reads[0]["active"].get<bool>()) << "the refill is offered";
  EXPECT_EQ(reads[0]["scale"], json({1.0, 1.0, 1.0}));

  std::vector<json> clicks = t.Of("click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(clicks[0]["clicked"].get<bool>());
  auto request = t.Ad("request", loss);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->at("placement"), "REFILL");
  auto display = t.Ad("display", T(*request) - kFrame);
  ASSERT_TRUE(display);
  auto success = t.Ad("success", T(*display) - kFrame);
  ASSERT_TRUE(success);
  EXPECT_EQ(success->at("placement"), "REFILL");
  auto event = t.Analytics("a_refill_game_over", loss);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->at("parameters")["level_id"], "12");

  // 80 % of the 10-unit tank, counted from empty (the tank was at or just below zero).
  double before = 1e9, after = 1e9;
  for (auto& p : t.Prefs("Prefs_CurrentFuel")) {
    if (T(p) < T(*success) - kFrame)
      before = p["value"].get<double>();
    else if (after > 1e8)
      after = p["value"].get<double>();
  }
  EXPECT_LE(before, 0);
  EXPECT_NEAR(after, 8.0, 1e-3);

  auto resumed = t.State("GameLose", false, loss);
  ASSERT_TRUE(resumed);
  EXPECT_TRUE(t.Panel("game over panel", false, loss));
  // Lost short of half the road (0.48); the refilled truck drives on past that point.
  EXPECT_GT(t.Summary()["progress"].get<double>(), 0.5) << "the refilled truck drives on";
  EXPECT_FALSE(reads[1]["active"].get<bool>());
}

TEST_F(RefillOffer, WithoutRewardsTheClickShowsTheNoVideoPopupAndGrantsNothing) {
  // Offered while rewards were on; they are switched off before the click.
  Trace t = Run({"--pref", kLevel, "--pref", "TutorialSteps=4", "--remote", kThreshold, "--remote",
                 "ENABLE_REWARDS=true", "--trace", "state,panels,ads,analytics,prefs"},
                Script(R"("remote": {"ENABLE_REWARDS": "false"})"));
  ASSERT_EQ(t.code, 0) << t.err;
  auto lost = t.State("GameLose");
  ASSERT_TRUE(lost);
  const double loss = T(*lost);
  auto reads = t.Of("read");
  ASSERT_EQ(reads.size(), 2u);
  ASSERT_TRUE(reads[0]["active"].get<bool>());
  std::vector<json> clicks = t.Of("click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(clicks[0]["clicked"].get<bool>());

  EXPECT_TRUE(t.Ad("refused", loss));
  EXPECT_TRUE(t.Ad("no_video_notice", loss));
  EXPECT_FALSE(t.Ad("display", loss));
  EXPECT_TRUE(reads[1]["active"].get<bool>()) << "the no-video popup is up";
  EXPECT_FALSE(t.Analytics("a_refill_game_over"));
  for (auto& p : t.Prefs("Prefs_CurrentFuel")) EXPECT_LT(T(p), loss + kFrame) << "no fuel after the loss";
  EXPECT_TRUE(t.Summary()["flags"]["GameLose"].get<bool>());
  EXPECT_FALSE(t.State("GameLose", false, loss));
}

TEST_F(RefillOffer, WithRewardsOffTheRefillIsNotOffered) {
  Trace t = Run({"--pref", kLevel, "--pref", "TutorialSteps=4", "--remote", kThreshold, "--remote",
                 "ENABLE_REWARDS=false", "--trace", "state,panels,ads,analytics,prefs"},
                Script(R"("ad": "success")"));
  ASSERT_EQ(t.code, 0) << t.err;
  auto lost = t.State("GameLose");
  ASSERT_TRUE(lost);
  auto reads = t.Of("read");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_FALSE(reads[0]["active"].get<bool>());
  std::vector<json> clicks = t.Of("click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_FALSE(clicks[0]["clicked"].get<bool>());
  EXPECT_FALSE(t.Ad("request", T(*lost)));
  EXPECT_FALSE(t.Analytics("a_refill_game_over"));
  EXPECT_FALSE(t.State("GameLose", false, T(*lost)));
}

// Level_004 (catalogue index 6), a city level: traffic on both lanes, barriers and boxes.
constexpr const char* kCityLevel = "Prefs_Level=6";

TEST_F(SimEndToEnd, ACityRunMeetsTrafficAndPaysForHits) {
  const std::string script = R"([{"at": 5, "read": "traffic 0/Sedan"}, {"at": 5, "read": "traffic 0/Van"},
                                 {"at": 5, "read": "traffic 0/Hatchback"}, {"at": 5, "read": "traffic 0/Pickup"}])";
  Trace t = Run({"--pref", kCityLevel, "--pref", "TutorialSteps=4", "--pref", "Prefs_FuelLevel=30", "--pref",
                 "Prefs_EngineLevel=10", "--hold", "--seconds", "40"},
                script);
  ASSERT_EQ(t.code, 0) << t.err;
  const json& s = t.Summary();
  ASSERT_TRUE(s.contains("traffic")) << s.dump();
  const json& traffic = s["traffic"];
  EXPECT_GT(traffic["spawned"].get<int>(), 6) << "initial cars and periodic spawns";
  EXPECT_GT(traffic["removed"].get<int>(), 0) << "cars leave at the path's end";
  EXPECT_EQ(traffic["alive"].get<int>() + traffic["removed"].get<int>(), traffic["spawned"].get<int>());
  const json& hits = s["hits"];
  ASSERT_GT(hits["paid"].get<int>(), 0) << "the truck hit cars and props";
  EXPECT_DOUBLE_EQ(hits["coins"].get<double>(), 25.0 * hits["paid"].get<double>())
      << "25 a hit without coin upgrade";
  // Spawned cars are there to read by path.
  int found = 0;
  for (auto& r : t.Of("read")) found += r["found"].get<bool>() ? 1 : 0;
  EXPECT_GT(found, 0);
}

TEST_F(SimEndToEnd, ALostRunLeavesTheBestResultMarkerForTheNextRun) {
  const std::string first = R"([{"when": "state GameLose", "delay": 0.5, "read": "BestResultMarker/text"},
                                {"when": "state GameLose", "delay": 0.5, "read": "Truck0"}])";
  // With a small fuel upgrade the tank runs dry well past the middle of the level.
  Trace lost = Run({"--pref", kCityLevel, "--pref", "TutorialSteps=4", "--pref", "Prefs_FuelLevel=10",
                    "--hold", "--seconds", "45", "--trace", "state,prefs"},
                   first);
  ASSERT_EQ(lost.code, 0) << lost.err;
  ASSERT_TRUE(lost.State("GameLose")) << "the run must be lost";
  const double best = lost.Summary()["progress"].get<double>();
  ASSERT_GT(best, 0.5);
  auto stored = lost.Prefs("LevelBestProgress_6");
  ASSERT_FALSE(stored.empty());
  // Stored when the run was lost; the summary reads the truck later, after it may have rolled on.
  EXPECT_NEAR(stored.back()["value"].get<double>(), best, 0.01);
  auto reads = lost.Of("read");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0]["text"], "NEW RECORD!") << "an orange marker for the record just set";
  const json truckAt = reads[1]["position"];

  const std::string second =
      R"([{"at": 0.5, "read": "BestResultMarker"}, {"at": 0.5, "read": "BestResultMarker/text"},
                                 {"at": 1, "stop": true}])";
  Trace next = Run({"--trace", "state"}, second, true);
  ASSERT_EQ(next.code, 0) << next.err;
  auto marks = next.Of("read");
  ASSERT_EQ(marks.size(), 2u);
  ASSERT_TRUE(marks[0]["found"].get<bool>()) << "the marker is placed at the start of the level";
  EXPECT_EQ(marks[1]["text"], "RECORD!");
  const json& at = marks[0]["position"];
  const double dx = at[0].get<double>() - truckAt[0].get<double>();
  const double dz = at[2].get<double>() - truckAt[2].get<double>();
  EXPECT_LT(std::hypot(dx, dz), 3) << "where the best run ended";
}

}  // namespace

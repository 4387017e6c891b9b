/*
 * Drives the simulator command inside the test process and judges it by exit status, trace and
 * error text. Sim builds an argument list, calls the command with string streams and parses each
 * output line as JSON; a run that gets through ends with a summary line. Around it the tests write
 * scripts and configuration files next to a temporary data folder, then check timing, rejected
 * input, a locked or unwritable store, broken text and a server that holds back its answer. The
 * option parsers are also tested directly, without a run.
 */
#include "app/sim/sim_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/sim/sim_options.h"
#include "app/sim/sim_script.h"
#include "engine/store/data_folder_lock.h"
#include "tests/support/hostile_server.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// lines holds the trace in the order it was written, so lines.back() is the summary after a
// completed run. It is empty when the command gave up before tracing.
struct Result {
  int code;
  std::vector<json> lines;
  std::string err;
};

Result Sim(std::vector<std::string> args) {
  // The program name goes in first because argv below points into these strings; inserting
  // afterwards could move them and leave the pointers dangling.
  args.insert(args.begin(), "sim");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  Result r;
  r.code = app::RunSimCommand(static_cast<int>(argv.size()), argv.data(), out, err);
  std::istringstream in(out.str());
  // Parsing throws on a line that is not JSON, so stray text on the output fails whichever test
  // made the run.
  for (std::string line; std::getline(in, line);) r.lines.push_back(json::parse(line));
  r.err = err.str();
  return r;
}

// Clears what an earlier run left but does not create the folder. Tests rely on that to see
// whether the command made it.
fs::path TempDir(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("torbakk-test-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  return p;
}

TEST(SimRunner, ScriptedRunTracesReadsAndEndsWithSummary) {
  fs::path dir = TempDir("sim");
  fs::path script = dir.string() + ".json";
  {
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely on disk before the run opens it.
    std::ofstream(script) << R"([{"at": 0.5, "read": "Box/Lid"}, {"at": 1, "pref": {"Prefs_Coins": 250}},
                               {"at": 2, "read": "Box"}, {"at": 3, "stop": true}])";
  }
  Result r =
      Sim({"--scene", "SimTest", "--script", script.string(), "--data-dir", dir.string(), "--trace", "all"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_GE(r.lines.size(), 4u);
  std::vector<json> reads;
  for (auto& l : r.lines)
    if (l["kind"] == "read") reads.push_back(l);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0]["active"], false);
  // A step can only run on a frame, so it may come up to one frame, 1/60 s, after its time.
  EXPECT_NEAR(reads[0]["t"].get<double>(), 0.5, 1.0 / 60 + 1e-6);
  EXPECT_EQ(reads[1]["position"], json({0, 1, 5}));
  bool prefTraced = false;
  for (auto& l : r.lines) prefTraced = prefTraced || (l["kind"] == "pref" && l["key"] == "Prefs_Coins");
  EXPECT_TRUE(prefTraced);
  const json& summary = r.lines.back();
  EXPECT_EQ(summary["kind"], "summary");
  EXPECT_EQ(summary["reason"], "script");
  // The 250 was set by the script at 1 s, before the stop at 3 s, so the summary has to reflect
  // changes made during the run.
  EXPECT_EQ(summary["wallet"], 250);
  EXPECT_NEAR(summary["seconds"].get<double>(), 3.0, 0.02);
  fs::remove_all(dir);
  fs::remove(script);
}

// Each step is valid by itself, so only their number can be the reason for a refusal.
std::string ManySteps(std::size_t n) {
  json steps = json::array();
  for (std::size_t i = 0; i < n; ++i) steps.push_back({{"at", 1}, {"read", "Box"}});
  return steps.dump();
}

TEST(SimRunner, BadArgumentsAndScriptsExit2AndWriteNothing) {
  fs::path dir = TempDir("bad");
  struct Case {
    std::vector<std::string> args;
    std::string script;
    std::string expect;
  };
  // Several cases sit just past a limit. 99999999999 does not fit a 32-bit int, 1e39 exceeds a
  // float's maximum of about 3.4e38, and 1e400 is too large even for a double. The text with the
  // NUL byte gives its length of 10, since a plain literal would end at the NUL. The last case is
  // exactly 2 bytes too long: the permitted number of spaces plus two brackets.
  std::vector<Case> cases{
      {{"--fps", "0"}, "", "--fps"},
      {{"--remote", "novalue"}, "", "--remote expects KEY=VALUE"},
      {{"--trace", "analytics,nonsense"}, "", "unknown kind 'nonsense'"},
      {{"--scene", "NoSuchScene"}, "", "--scene: no scene named 'NoSuchScene'"},
      {{}, "{\"at\": 1}", "must be a JSON array"},
      {{}, "[{\"at\": 1, \"hold\": true}, {\"at\": 2}]", "step 1: needs exactly one action"},
      {{}, "[{\"when\": \"panel\", \"stop\": true}]", "step 0: \"when\" must be"},
      {{}, "[{\"at\": 1, \"clock\": \"20x\"}]", "step 0: \"clock\" expects"},
      {{}, "[{\"at\": 1, \"ad\": \"maybe\"}]", "step 0: \"ad\" expects"},
      {{}, "[{\"at\": -1, \"stop\": true}]", "step 0: \"at\" must be"},
      {{}, "[not json", "not valid JSON"},
      {{"--seconds", "nan"}, "", "--seconds"},
      {{}, "[{\"at\": 1e400, \"stop\": true}]", "not valid JSON"},
      {{}, std::string("[]\0garbage", 10), "NUL byte"},
      {{}, "[{\"at\": 1, \"pref\": {\"k\": " + std::string(200000, '[') + "}}]", "nested more than"},
      {{}, "[{\"at\": 1, \"pref\": {\"Prefs_Level\": 99999999999}}]", "step 0: \"pref\" expects"},
      {{}, "[{\"at\": 1, \"pref\": {\"Prefs_Level\": 18446744073709551615}}]", "step 0: \"pref\" expects"},
      {{}, "[{\"at\": 1, \"pref\": {\"Prefs_Coins\": 1e39}}]", "step 0: \"pref\" expects"},
      {{}, ManySteps(app::kMaxScriptSteps + 1), "at most 10000"},
      {{}, "[" + std::string(app::kMaxScriptBytes, ' ') + "]", "bytes, at most"},
  };
  for (auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Cases that do not test the scene get a valid one, so that their own mistake is what stops
    // the run.
    if (std::find(args.begin(), args.end(), "--scene") == args.end()) {
      args.push_back("--scene");
      args.push_back("SimTest");
    }
    args.push_back("--data-dir");
    args.push_back(dir.string());
    fs::path script = dir.string() + ".json";
    if (!c.script.empty()) {
      std::ofstream(script, std::ios::binary) << c.script;
      args.push_back("--script");
      args.push_back(script.string());
    }
    Result r = Sim(args);
    EXPECT_EQ(r.code, 2) << c.expect;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
    // Arguments and script must be checked before the data folder is opened, or this folder would
    // exist by now.
    EXPECT_FALSE(fs::exists(dir)) << "nothing may be written for " << c.expect;
    fs::remove(script);
  }
}

TEST(SimRunner, StoreProblemsHaveTheirOwnExitStatus) {
  fs::path dir = TempDir("store");
  fs::create_directories(dir);
  const std::vector<std::string> args{"--scene", "SimTest", "--seconds", "0.5", "--data-dir", dir.string()};
  {
    // The lock lasts until the end of this block, so the runs in the next block find the folder
    // free.
    engine::DataFolderLock other(dir.string());  // another game owns the folder
    Result r = Sim(args);
    EXPECT_EQ(r.code, app::SimRunner::kExitDataFolderInUse);
    EXPECT_NE(r.err.find("another instance"), std::string::npos) << r.err;
    EXPECT_TRUE(r.lines.empty());
  }
  {
    // A healthy store whose folder takes no new files: read, never reported as saved.
    Result first = Sim(
        {"--scene", "SimTest", "--seconds", "0.1", "--data-dir", dir.string(), "--pref", "Prefs_Coins=150"});
    ASSERT_EQ(first.code, 0) << first.err;
    // A directory now occupies the name SQLite uses for its write-ahead log, so the database
    // cannot create that file although its stored data is intact.
    fs::create_directory(dir / "prefs.sqlite3-wal");
    std::vector<std::string> more = args;
    more.insert(more.end(), {"--pref", "Prefs_Level=3"});
    Result r = Sim(more);
    EXPECT_EQ(r.code, app::SimRunner::kExitNotSaved) << r.err;
    const json& summary = r.lines.back();
    EXPECT_EQ(summary["saved"], false);
    // 150 was stored by the first run and is still readable. The level of 3 was given to this run
    // only, so it counts for the summary without having been saved.
    EXPECT_EQ(summary["wallet"], 150);
    EXPECT_EQ(summary["level"], 3);
    bool said = false;
    for (auto& l : r.lines) said = said || (l["kind"] == "store" && l["saved"] == false);
    EXPECT_TRUE(said);
    // The obstacle must still be there: the runner may not clear away what it finds in the folder.
    EXPECT_TRUE(fs::is_directory(dir / "prefs.sqlite3-wal"));
  }
  fs::remove_all(dir);
}

TEST(SimOptions, PrefsAreWrittenAsTheGameReadsThem) {
  struct Case {
    std::string key, text;
    app::PrefSetting expect;
  };
  // The type matters as much as the value: coins, fuel and best times turn whole numbers into
  // floats, the level stays an int, and the s: prefix keeps digits as text whatever the key.
  const Case cases[] = {
      {"Prefs_Coins", "150", 150.0f},
      {"Prefs_CurrentFuel", "7", 7.0f},
      {"Level_BestTime_3", "40", 40.0f},
      {"Prefs_Level", "3", 3},
      {"Prefs_Coins", "s:150", std::string("150")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::AsTheGameReads(c.key, app::ParsePrefValue(c.text)), c.expect) << c.key << "=" << c.text;
}

TEST(SimOptions, PrefValuesAndClockOffsets) {
  EXPECT_EQ(app::ParsePrefValue("12"), app::PrefSetting(12));
  EXPECT_EQ(app::ParsePrefValue("1.5"), app::PrefSetting(1.5f));
  EXPECT_EQ(app::ParsePrefValue("s:12"), app::PrefSetting(std::string("12")));
  EXPECT_EQ(app::ParsePrefValue("abc"), app::PrefSetting(std::string("abc")));
  // Too large for a 32-bit int, so it stays text instead of wrapping round to another number.
  EXPECT_EQ(app::ParsePrefValue("99999999999"), app::PrefSetting(std::string("99999999999")));
  // 20 hours are 20 * 3600 = 72000 seconds, and 2 days are 2 * 86400 = 172800. The plus sign is
  // optional, but a unit without a number gives no value.
  EXPECT_EQ(app::ParseClockOffset("+20h"), 72000.0);
  EXPECT_EQ(app::ParseClockOffset("2d"), 172800.0);
  EXPECT_EQ(app::ParseClockOffset("+h"), std::nullopt);
}

}  // namespace

namespace {

// Bytes that are not UTF-8, from every way text comes in from outside, end up replaced in the
// trace; the run goes on and every line still parses.
TEST(SimRunner, TextThatIsNotUtf8IsReplacedInTheTrace) {
  fs::path dir = TempDir("utf8");
  fs::path config = dir.string() + "-remote.json";
  // The stray byte in front also makes the file invalid JSON, so the run has to get past an
  // unusable configuration too.
  std::ofstream(config) << "\xff{\"a\": \"b\"}";
  Result r = Sim({"--scene", "SimTest", "--seconds", "1", "--data-dir", dir.string(), "--trace", "all",
                  "--remote-config", config.string(), "--pref", "X=\xff", "--remote", "K=\xfe"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back()["kind"], "summary");
  bool prefSeen = false;
  for (const json& line : r.lines)
    if (line["kind"] == "pref" && line.value("key", "") == "X") {
      prefSeen = true;
      // One bad byte turns into one replacement character, which takes three bytes in UTF-8.
      EXPECT_EQ(line["value"], "\xef\xbf\xbd");  // U+FFFD
    }
  EXPECT_TRUE(prefSeen);
  fs::remove(config);
}

}  // namespace

namespace {

// A configuration server that never answers, or trickles, does not keep the run from ending:
// the summary comes and the runner returns while the server is still holding its answer.
TEST(SimRunner, EndsWhileTheConfigServerHoldsItsAnswer) {
  testsupport::HostileServer server;
  for (const char* route : {"/hang", "/slow"}) {
    // The fetch runs beside the frames, so a short run can end before it has even been sent:
    // every run must end cleanly, and some run must have had its request held by the server.
    const int before = server.requests;
    // Stops at the first attempt whose request arrives, and gives up after 20 so that a fetch that
    // is never sent fails the test instead of looping forever.
    for (int attempt = 0; attempt < 20 && server.requests == before; ++attempt) {
      fs::path dir = TempDir("hang");
      Result r = Sim({"--seconds", "0.5", "--data-dir", dir.string(), "--trace", "remote", "--remote-config",
                      server.Url(route)});
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.lines.back()["kind"], "summary") << route;
    }
    EXPECT_GT(server.requests, before) << route << ": the fetch reached the server";
    // Still unreleased after the run has returned, which shows that the runner did not wait for
    // the answer.
    EXPECT_FALSE(server.released()) << route;
  }
}

}  // namespace

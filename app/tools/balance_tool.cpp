// torbakk tools balance [--levels LIST] [--engine LIST] [--fuel LIST] [--coins LIST] [--stages LIST]
//                       [--stage2-steps LIST] [--jobs N] [--out DIR] [--write-times] [--check]
// Runs the autopilot over the catalogue for a grid of upgrade levels and writes the balance report.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "app/tools/balance_economy.h"
#include "app/tools/balance_report.h"
#include "app/tools/balance_runner.h"
#include "app/tools/tool_registry.h"
#include "engine/content/scene_builder.h"
#include "engine/core/content_dir.h"
#include "game/run/levels_manager.h"

namespace app {
namespace {
namespace fs = std::filesystem;

// Holds one invocation's settings. The defaults describe a full measurement, and Run replaces
// single fields as it reads the arguments.
struct Options {
  std::vector<int> levels;  // empty: all
  // The grid the shipped report and reference times were measured on, so a bare --check
  // checks the shipped content.
  std::vector<int> engines{0, 20, 60};
  // Steps of 5 up to level 60, then wider ones. With three engine and three coin levels, these 19
  // fuel levels make 3 * 3 * 19 = 171 runs per level.
  std::vector<int> fuels{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 70, 80, 90, 105, 120, 150};
  // The number of entries matters beyond stage 1: with more than one, the stage 2 grid also varies
  // its coin level.
  std::vector<int> coins{0, 10, 40};
  std::vector<int> stages{1, 2};
  std::vector<int> stageSteps{0, 20, 50, 100};  // stage 2 grid: above the levels the path arrives with
  // hardware_concurrency may return 0 when the count is unknown, so the maximum keeps at least one
  // job.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string out = "docs/balance";  // relative to the checkout the tool is run from
  // Run reads the records from this path and --write-times rewrites the same file, so --catalogue
  // redirects both.
  std::string catalogue = engine::DefaultContentDir() + "/levels/catalogue.json";
  bool writeTimes = false, check = false;
};

// "0,3,5-7" -> {0, 3, 5, 6, 7}; false on anything else.
bool ParseList(const std::string& s, std::vector<int>& out) {
  // The list is replaced, not extended, so an option given on the command line drops its default
  // values.
  out.clear();
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, ',');) {
    // The search starts at index 1, so a leading minus is read as a sign and not as a range. "-3"
    // therefore parses as a number and is turned down by the range check at the end.
    const auto dash = part.find('-', 1);
    try {
      std::size_t used = 0;
      if (dash == std::string::npos) {
        out.push_back(std::stoi(part, &used));
        // stoi stops at the first character it can't use; comparing the consumed length rejects
        // entries such as "4x".
        if (used != part.size()) return false;
      } else {
        const int a = std::stoi(part.substr(0, dash)), b = std::stoi(part.substr(dash + 1));
        // A reversed range is an error, and the width limit keeps a mistyped bound from filling
        // memory before the values are checked.
        if (b < a || b - a > 10000) return false;
        for (int v = a; v <= b; ++v) out.push_back(v);
      }
    } catch (const std::exception&) {
      // stoi throws on an empty or non-numeric entry and on one too large for int; each of these
      // ends up here as a plain false.
      return false;
    }
  }
  // Checked once for single values and ranges alike. Run relies on this lower bound when it uses
  // the values as record indices.
  for (int v : out)
    if (v < 0 || v > 100000) return false;
  return !out.empty();
}

// Turns steps into absolute upgrade levels, capped at 350. The set sorts them and merges values
// that meet at the cap: arrival 300 with steps 0, 20, 50, 100 gives 300, 320, 350.
std::vector<int> StageTwoLevels(int arrival, const std::vector<int>& steps) {
  std::set<int> s;
  for (int d : steps) s.insert(std::min(350, arrival + d));
  return {s.begin(), s.end()};
}

// Runs the grid of one stage over the chosen levels.
std::vector<LevelGrid> Measure(const Options& o, const std::vector<game::LevesParameters>& records,
                               bool nextStage, const std::vector<int>& engines, const std::vector<int>& fuels,
                               const std::vector<int>& coins, int stageFuel, int& failed) {
  // The running executable starts itself again for the simulations, so they use the same build as
  // this tool. The /proc link exists on Linux.
  const std::string exe = fs::read_symlink("/proc/self/exe").string();
  std::vector<LevelGrid> grids;
  std::vector<BalanceCase> cases;
  const int n = static_cast<int>(records.size());
  for (int index : o.levels) {
    // The grid keeps its own copy of the axes, because their sizes are needed below to find its
    // share of the results.
    LevelGrid g;
    g.name = records[static_cast<std::size_t>(index)].name;
    g.index = index;
    g.nextStage = nextStage;
    g.stageFuel = stageFuel;
    g.engines = engines;
    g.fuels = fuels;
    g.coins = coins;
    // Fuel varies fastest, then engine, then coins. The results are stored flat in this order, so
    // code that indexes a grid's runs depends on the nesting. Stage 2 levels are addressed by
    // adding the catalogue size to the index.
    for (int c : coins)
      for (int e : engines)
        for (int f : fuels)
          cases.push_back({nextStage ? n + index : index, e, f, c, nextStage ? stageFuel : -1});
    grids.push_back(g);
  }
  std::fprintf(stderr, "balance: stage %d, %zu runs on %d jobs\n", nextStage ? 2 : 1, cases.size(), o.jobs);
  std::vector<BalanceOutcome> runs = RunBalanceCases(exe, cases, o.jobs);
  // Outcomes come back in case order, so consecutive slices belong to consecutive grids. With 171
  // runs per level, the second grid takes outcomes 171 to 341.
  std::size_t at = 0;
  for (LevelGrid& g : grids) {
    const std::size_t count = g.coins.size() * g.engines.size() * g.fuels.size();
    g.runs.assign(runs.begin() + static_cast<std::ptrdiff_t>(at),
                  runs.begin() + static_cast<std::ptrdiff_t>(at + count));
    at += count;
    for (const BalanceOutcome& r : g.runs)
      if (!r.ran) {
        // The counter belongs to the caller and runs on across both stages. Every failure is
        // counted, but only the first five are printed.
        if (failed++ < 5)
          std::fprintf(stderr, "balance: %s: a run failed: %s\n", g.name.c_str(), r.error.c_str());
      }
  }
  return grids;
}

// Stores the measured times of finishable first-stage steps in the catalogue, matching records by
// name. Records without such a step keep their bestTime. The ordered JSON type keeps the keys in
// file order, so the rewrite doesn't shuffle them.
bool WriteTimes(const std::string& file, const std::vector<PathStep>& path) {
  nlohmann::ordered_json cat;
  {
    std::ifstream in(file);
    if (!in) return false;
    // With exceptions turned off, a syntax error yields a discarded value, which is tested below.
    cat = nlohmann::ordered_json::parse(in, nullptr, false);
  }
  if (cat.is_discarded() || !cat.contains("levels")) return false;
  for (auto& rec : cat["levels"])
    for (const PathStep& s : path)
      if (!s.nextStage && s.finishable && !s.referenceTimes.empty() && rec.value("name", "") == s.name) {
        rec["bestTime"] = nlohmann::ordered_json::array();
        // Rounded as a double: a float's tenths print with a long tail of digits.
        for (float t : s.referenceTimes)
          rec["bestTime"].push_back(std::round(static_cast<double>(t) * 10) / 10);
      }
  // The text goes to a neighbouring file that then replaces the catalogue by rename, so the
  // catalogue itself is never open for writing.
  std::ofstream out(file + ".tmp");
  out << cat.dump(2) << "\n";
  out.close();
  std::error_code ec;
  fs::rename(file + ".tmp", file, ec);
  return !ec && out.good();
}

// Parses the arguments, measures the chosen stages, then writes the report. Returns 2 for bad
// arguments, and 1 for a failed run, a file problem or, with --check, a failed check.
int Run(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the option's value. The reference a still names the option itself, so the
    // error message below quotes the option and not its value.
    auto list = [&](std::vector<int>& v) { return i + 1 < args.size() && ParseList(args[++i], v); };
    bool ok = true;
    if (a == "--levels")
      ok = list(o.levels);
    else if (a == "--engine")
      ok = list(o.engines);
    else if (a == "--fuel")
      ok = list(o.fuels);
    else if (a == "--coins")
      ok = list(o.coins);
    else if (a == "--stages")
      ok = list(o.stages);
    else if (a == "--stage2-steps")
      ok = list(o.stageSteps);
    else if (a == "--jobs") {
      std::vector<int> v;
      // Reuses the list parser but accepts exactly one value of at least 1; "0" and "2,4" are both
      // refused.
      ok = list(v) && v.size() == 1 && v[0] >= 1;
      if (ok) o.jobs = v[0];
    } else if (a == "--out" && i + 1 < args.size())
      o.out = args[++i];
    else if (a == "--catalogue" && i + 1 < args.size())
      o.catalogue = args[++i];
    else if (a == "--write-times")
      o.writeTimes = true;
    else if (a == "--check")
      o.check = true;
    else if (a == "--help" || a == "-h") {
      std::printf(
          "usage: torbakk tools balance [--levels LIST] [--engine LIST] [--fuel LIST] [--coins LIST]\n"
          "                             [--stages 1,2] [--stage2-steps LIST] [--jobs N] [--out DIR]\n"
          "                             [--write-times] [--check]\n"
          "Runs the autopilot on every level (catalogue indices, e.g. 0-5,9) for a grid of upgrade levels\n"
          "and writes DIR/balance.md and DIR/balance.png (default docs/balance). The next stage's grid\n"
          "adds --stage2-steps to the levels the path arrives with. --write-times stores the\n"
          "measured reference times as the catalogue's bestTime; --check exits 1 when a check fails.\n"
          "A run that fails to start writes no report and exits 1.\n");
      return 0;
    } else
      ok = false;
    if (!ok) {
      std::fprintf(stderr, "balance: bad argument '%s' (see --help)\n", a.c_str());
      return 2;
    }
  }
  std::vector<game::LevesParameters> records;
  try {
    records = game::LevelsManager::ParseCatalogue(engine::SceneBuilder::ReadFile(o.catalogue), o.catalogue);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "balance: %s\n", e.what());
    return 1;
  }
  // Level indices mean positions in this sorted sequence, so the sort must come before any index
  // is used. Records with equal order keep their catalogue sequence.
  std::stable_sort(
      records.begin(), records.end(),
      [](const game::LevesParameters& a, const game::LevesParameters& b) { return a.order < b.order; });
  const int n = static_cast<int>(records.size());
  if (o.levels.empty())
    for (int i = 0; i < n; ++i) o.levels.push_back(i);
  // Tested before measuring, because Measure indexes the records without a check of its own.
  for (int l : o.levels)
    if (l >= n) {
      std::fprintf(stderr, "balance: level %d is not in the catalogue (%d records)\n", l, n);
      return 2;
    }
  // Counts the leading records that share the first one's type: types A, A, B, A give 2. With no
  // records the loop condition stops before front() is reached.
  int firstWorld = 0;
  while (firstWorld < n && records[static_cast<std::size_t>(firstWorld)].type == records.front().type)
    ++firstWorld;

  const UpgradePrices prices(n);
  std::vector<LevelGrid> grids;
  std::vector<PathStep> path;
  // Keeps its default values when stage 1 isn't run or yields no path; the stage 2 grid then
  // starts from those.
  PathStep arrival;
  int failed = 0;
  const bool stage1 = std::find(o.stages.begin(), o.stages.end(), 1) != o.stages.end();
  const bool stage2 = std::find(o.stages.begin(), o.stages.end(), 2) != o.stages.end();
  if (stage1) {
    grids = Measure(o, records, false, o.engines, o.fuels, o.coins, -1, failed);
    path = CheapestPath(grids, prices);
    if (!path.empty()) arrival = path.back();
  }
  if (stage2) {
    // Stage 2 is measured around the levels bought by the end of stage 1, which is why it can't
    // run first. An arrival at coin level 10 gives coin levels 10 and 70, or just 10 when --coins
    // has a single entry.
    auto more = Measure(
        o, records, true, StageTwoLevels(arrival.engine, o.stageSteps),
        StageTwoLevels(arrival.fuel, o.stageSteps),
        StageTwoLevels(arrival.coins, o.coins.size() > 1 ? std::vector<int>{0, 60} : std::vector<int>{0}),
        arrival.fuel, failed);
    PathStep start = arrival;
    auto morePath = CheapestPath(more, prices, start);
    // Appended after stage 1, so grids and path both stay in playing order for the report.
    grids.insert(grids.end(), more.begin(), more.end());
    path.insert(path.end(), morePath.begin(), morePath.end());
  }
  // A run that did not run is not a loss: a report built on it would blame the level.
  if (failed > 0) {
    std::fprintf(stderr, "balance: %d runs failed; no report written\n", failed);
    return 1;
  }
  const BalanceChecks checks = CheckBalance(path, grids, firstWorld);
  std::error_code ec;
  fs::create_directories(o.out, ec);
  const std::string md = (fs::path(o.out) / "balance.md").string();
  const std::string png = (fs::path(o.out) / "balance.png").string();
  std::ofstream(md) << BalanceMarkdown(grids, path, checks, "balance.png");
  if (!WriteBalancePlot(png, grids, path)) {
    std::fprintf(stderr, "balance: cannot write %s\n", png.c_str());
    return 1;
  }
  if (o.writeTimes && !WriteTimes(o.catalogue, path)) {
    std::fprintf(stderr, "balance: cannot rewrite %s\n", o.catalogue.c_str());
    return 1;
  }
  // Counts grids, so a level measured in both stages counts twice.
  std::printf("balance: %zu levels, report in %s (%zu checks failed)\n", grids.size(), md.c_str(),
              checks.failures.size());
  for (const std::string& f : checks.failures) std::printf("  FAIL %s\n", f.c_str());
  // Failed checks are printed in either case, but change the exit code only under --check.
  return o.check && !checks.failures.empty() ? 1 : 0;
}

// Initialising this constant registers the tool; its value isn't read here.
const bool kReg =
    app::RegisterTool({"balance", "run the autopilot over the catalogue and write the balance report", Run});

}  // namespace
}  // namespace app

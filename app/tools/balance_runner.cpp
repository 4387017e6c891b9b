/*
 * Measures balance cases by running the sim as a child process for each one and reading its trace.
 * Worker threads take cases from a shared counter, build the arguments, capture the child's output
 * and reduce it to an outcome. Results keep the order of the cases, and a run that fails leaves
 * its error in its own slot without stopping the others.
 */
#include "app/tools/balance_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

extern char** environ;

namespace app {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Hold from 1 s and stop a moment after the run ends either way.
constexpr const char* kScript =
    R"([{"at": 1, "hold": true}, {"when": "state GameWin", "delay": 0.05, "stop": true},)"
    R"( {"when": "state GameLose", "delay": 0.05, "stop": true}])";
// Ends a run in which neither the win nor the lose state ever comes. It is text because it goes
// straight into the argument list.
constexpr const char* kMaxSeconds = "600";

// Runs exe with args (no shell), returning its standard output.
bool Capture(const std::string& exe, const std::vector<std::string>& args, std::string& out,
             std::string& error) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    error = "cannot create a pipe";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe must become standard output before its original descriptors are closed; the actions
  // run in the order they are added.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, so all must be complete by now and must outlive the spawn
  // call.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds the write end open, the read loop below would never see the end of the
  // output.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    error = "cannot start " + exe;
    return false;
  }
  char buf[65536];
  // Reads to the end before waiting: a child with more output than the pipe holds would block on
  // writing and never exit.
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and is reported as -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "the sim exited with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> BalanceSimArguments(const BalanceCase& c, const std::string& script) {
  // 30 frames a second: physics keeps its fixed 50 steps either way, and a run costs half as much.
  std::vector<std::string> a{"sim",     "--fps", "30",       "--seconds", kMaxSeconds,
                             "--trace", "state", "--script", script};
  auto pref = [&](const std::string& key, int v) {
    a.push_back("--pref");
    a.push_back(key + "=" + std::to_string(v));
  };
  pref("TutorialSteps", 4);
  pref("Prefs_Level", c.level);
  pref("Prefs_EngineLevel", c.engine);
  pref("Prefs_FuelLevel", c.fuel);
  pref("Prefs_CoinsMultiplierLevel", c.coins);
  // A negative stageFuel leaves the preference unset.
  if (c.stageFuel >= 0) pref("FUEL_LEVEL_AT_START_OF_STAGE", c.stageFuel);
  return a;
}

// Lines that are not JSON objects are skipped. Only the first start and the first win count, and
// without a summary line the run is marked as not run.
BalanceOutcome ParseBalanceTrace(const std::string& trace) {
  BalanceOutcome o;
  double started = -1, won = -1, last = 0;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) continue;
    const std::string kind = j.value("kind", "");
    // A missing value becomes null, which is not equal to true, so only flags being switched on
    // pass.
    if (kind == "state" && j.value("value", json()) == true) {
      const std::string flag = j.value("flag", "");
      if (flag == "GameStared" && started < 0) started = j.value("t", 0.0);
      if (flag == "GameWin" && won < 0) won = j.value("t", 0.0);
    }
    if (kind == "summary") {
      o.ran = true;
      last = j.value("seconds", 0.0);
      o.coins = j.value("coins", 0.0f);
      o.progress = j.value("progress", 0.0f);
    }
  }
  if (!o.ran) o.error = "no summary in the trace";
  o.won = won >= 0;
  // A start at 1.0 and a win at 31.5 give 30.5 s; a lost run uses the summary's seconds instead of
  // the win. If no start was seen, max turns the -1 into 0.
  o.time = static_cast<float>((o.won ? won : last) - std::max(0.0, started));
  return o;
}

std::vector<BalanceOutcome> RunBalanceCases(const std::string& exe, const std::vector<BalanceCase>& cases,
                                            int jobs) {
  std::vector<BalanceOutcome> out(cases.size());
  const fs::path script =
      fs::temp_directory_path() / ("torbakk-balance-" + std::to_string(::getpid()) + ".json");
  // The temporary stream closes at the end of this statement, so the script is on disk before a
  // worker starts.
  std::ofstream(script) << kScript;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int j = 0; j < std::max(1, jobs); ++j) {
    workers.emplace_back([&] {
      // The atomic increment gives an index to one worker only, and out already has its full size,
      // so the slots can be written without a lock.
      for (std::size_t i; (i = next++) < cases.size();) {
        std::string trace, error;
        if (Capture(exe, BalanceSimArguments(cases[i], script.string()), trace, error)) {
          out[i] = ParseBalanceTrace(trace);
        } else {
          out[i].error = error;
        }
      }
    });
  }
  // The workers use this function's locals and the script file, so they must all finish before
  // either goes away.
  for (auto& w : workers) w.join();
  std::error_code ec;
  fs::remove(script, ec);
  return out;
}

}  // namespace app

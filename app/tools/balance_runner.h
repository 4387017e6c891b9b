#pragma once
// Runs the autopilot (throttle held from 1 s, as `torbakk sim --hold`) on one level with given
// upgrade levels, each run a headless `torbakk sim` child process, many at once.
#include <string>
#include <vector>

namespace app {

struct BalanceCase {
  int level = 0;  // stored level index (the catalogue size or more is the next game stage)
  int engine = 0, fuel = 0, coins = 0;  // upgrade levels
  int stageFuel = -1;                   // fuel level stored at the start of the next stage; -1: none stored
};

struct BalanceOutcome {
  bool ran = false;  // the child process ran and printed its summary
  bool won = false;
  float time = 0;      // s from the start of the run to the win (or to the end of the run)
  float coins = 0;     // earned in the run
  float progress = 0;  // road progress reached (0..1)
  std::string error;   // why it did not run
};

// Runs every case with up to `jobs` child processes at once; outcomes in the order of the cases.
// `exe` is the torbakk executable.
std::vector<BalanceOutcome> RunBalanceCases(const std::string& exe, const std::vector<BalanceCase>& cases,
                                            int jobs);

// The arguments of one run's child process (without the executable).
std::vector<std::string> BalanceSimArguments(const BalanceCase& c, const std::string& script);
// Reads a run's trace (JSON lines ending with the summary).
BalanceOutcome ParseBalanceTrace(const std::string& trace);

}  // namespace app

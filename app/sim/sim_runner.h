#pragma once
// `torbakk sim`: the game's World with headless backends, a virtual clock at a fixed frame time,
// scripted input and a JSON-lines trace.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/sim/sim_options.h"
#include "app/sim/sim_script.h"

namespace engine {
class World;
class DataFolderLock;
}  // namespace engine

namespace app {

class SimRunner {
 public:
  SimRunner(SimOptions options, std::vector<SimStep> script, std::ostream& out, std::ostream& err);
  ~SimRunner();
  // Runs to the end; returns the exit status.
  int Run();

  static constexpr int kHoldSource = 0x51A0;  // the script's finger on the screen

  // Exit statuses besides 0 (ran) and 2 (bad arguments or script).
  static constexpr int kExitContentError = 3;     // a content file is wrong
  static constexpr int kExitNotSaved = 4;         // the run's progress did not reach the store
  static constexpr int kExitDataFolderInUse = 5;  // another instance owns the data folder

 private:
  void Emit(const std::string& kind, const nlohmann::json& fields);
  bool Wanted(const std::string& kind) const;
  void OnTrace(const std::string& kind, const nlohmann::json& fields);
  void RunDueSteps();
  bool ConditionHolds(const SimStep& s) const;
  void Perform(const SimStep& s);
  void Read(const std::string& path);
  nlohmann::json Summary() const;
  void ReportStore();
  void WritePref(const std::string& key, const PrefSetting& value);

  SimOptions options_;
  std::vector<SimStep> steps_;
  // Steps left to fire: "at" steps by time (a cursor into atOrder_), "when" steps in script order.
  std::vector<std::size_t> atOrder_;
  std::size_t nextAt_ = 0;
  std::vector<std::size_t> whenSteps_;
  bool storeSaving_ = true;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<engine::DataFolderLock> lock_;  // outlives the world and its store
  std::unique_ptr<engine::World> world_;
  std::string dataDir_;
  bool ownsDataDir_ = false;
  std::string stopReason_;
  std::map<std::string, nlohmann::json> flags_;
  std::vector<std::string> openPanels_;
  std::set<std::string> panelsShown_;
  int traceToken_ = 0;
  int logToken_ = 0;
};

// Entry point used by the command: parses, validates and runs. Exit 2 on bad input.
int RunSimCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace app

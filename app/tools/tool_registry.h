#pragma once
// `torbakk tools NAME ...` subcommands. Each tool registers itself from its own source file:
//   static const bool reg = app::RegisterTool({"make-sounds", "synthesise the game's clips", Run});
#include <functional>
#include <string>
#include <vector>

namespace app {

struct ToolInfo {
  std::string name;
  std::string help;
  // Arguments after the tool name. Returns the process exit status (2 for bad arguments).
  std::function<int(const std::vector<std::string>& args)> run;
};

bool RegisterTool(ToolInfo tool);
const std::vector<ToolInfo>& Tools();
const ToolInfo* FindTool(const std::string& name);

}  // namespace app

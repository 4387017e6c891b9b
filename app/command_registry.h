#pragma once
// Top-level `torbakk COMMAND ...` entries (play, sim, tools). Each registers from its own file.
#include <functional>
#include <string>
#include <vector>

namespace app {

struct CommandInfo {
  std::string name;
  std::string help;
  // argv[0] is the command name. Returns the exit status.
  std::function<int(int argc, char** argv)> run;
};

bool RegisterCommand(CommandInfo command);
const std::vector<CommandInfo>& Commands();

}  // namespace app

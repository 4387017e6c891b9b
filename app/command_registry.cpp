/*
 * Holds the process-wide command list that main searches, and adds the tools command to it.
 * Namespace-scope constants call RegisterCommand while the program initialises, so the list is
 * filled before main runs.
 */
#include "app/command_registry.h"

#include <cstdio>

#include "app/tools/tool_registry.h"

namespace app {
namespace {
// A function-local static is built on first use, so registrations from other files work whatever
// order the files initialise in.
std::vector<CommandInfo>& List() {
  static std::vector<CommandInfo> c;
  return c;
}

int RunTools(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::printf("usage: torbakk tools NAME [ARGS...]\n\ntools:\n");
    for (auto& t : Tools()) std::printf("  %-28s %s\n", t.name.c_str(), t.help.c_str());
    return argc < 2 ? 2 : 0;
  }
  const ToolInfo* tool = FindTool(argv[1]);
  if (!tool) {
    std::fprintf(stderr, "torbakk tools: unknown tool '%s' (see torbakk tools --help)\n", argv[1]);
    return 2;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  return tool->run(args);
}

const bool kTools = RegisterCommand({"tools", "content and balance tools (torbakk tools --help)", RunTools});
}  // namespace

bool RegisterCommand(CommandInfo command) {
  List().push_back(std::move(command));
  return true;
}

const std::vector<CommandInfo>& Commands() { return List(); }

}  // namespace app

/*
 * Keeps the shared list of command-line tools, which registration appends to and lookup scans.
 */
#include "app/tools/tool_registry.h"

namespace app {
namespace {
std::vector<ToolInfo>& List() {
  // Built on first use, so static registrations work in any order.
  static std::vector<ToolInfo> tools;
  return tools;
}
}  // namespace

bool RegisterTool(ToolInfo tool) {
  List().push_back(std::move(tool));
  return true;
}

const std::vector<ToolInfo>& Tools() { return List(); }

const ToolInfo* FindTool(const std::string& name) {
  for (auto& t : List())
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace app

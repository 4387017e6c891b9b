/*
 * Keeps one process-wide table of callbacks by name, filled by Register and read by Find.
 */
#include "engine/ui/ui_actions.h"

#include "engine/log/log.h"

namespace engine {

std::map<std::string, UIActions::Action>& UIActions::Table() {
  static std::map<std::string, Action> table;  // filled from static initialisers in any order
  return table;
}

bool UIActions::Register(const std::string& name, Action action) {
  // Registering a name again replaces its earlier action.
  Table()[name] = std::move(action);
  return true;
}

// Map entries do not move, so the pointer survives later registrations.
const UIActions::Action* UIActions::Find(const std::string& name) {
  auto& t = Table();
  auto it = t.find(name);
  return it == t.end() ? nullptr : &it->second;
}

void UIActions::Missing(const std::string& action, const GameObject& target) {
  Log::Error("action '{}': '{}' has no component it can run on", action, target.Path());
}

}  // namespace engine

#pragma once
// Window-player callbacks the game subscribes to.
#include <map>
#include <string>

#include "engine/core/event.h"

namespace app {

struct PlayHooks {
  // Escape was pressed (the game opens its settings panel).
  static inline engine::Event<> onEscape;
  // `--remote KEY=VALUE` overrides from the command line, for the remote configuration provider.
  static inline std::map<std::string, std::string> remoteOverrides;
};

}  // namespace app

#pragma once
// Structured run trace: engine modules and game code report what happened (analytics events,
// run-state changes, panels, ad requests, store writes); the headless runner prints it as JSON
// lines and tests read it. Nothing is kept when nobody listens.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/event.h"

namespace engine {

class Trace {
 public:
  // kind: "analytics", "state", "panel", "ad", "pref", "read", "log", ...; fields are merged into
  // the line after the runner's {"t", "frame", "kind"}.
  static void Emit(const std::string& kind, nlohmann::json fields);
  static bool listening() { return !sink.empty(); }
  static inline Event<const std::string&, const nlohmann::json&> sink;
};

}  // namespace engine

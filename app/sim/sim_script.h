#pragma once
// Scripts of `torbakk sim`: a JSON array of steps, each firing once.
//   {"at": seconds, ACTION}
//   {"when": "panel NAME" | "state FLAG", "delay": seconds, ACTION}
// ACTION is exactly one of: "hold": bool, "click": path, "pause": bool, "quit": true,
// "ad": "success"|"fail"|"cancel", "clock": "+20h", "remote": {KEY: VALUE}, "pref": {KEY: VALUE},
// "read": path, "stop": true.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct SimStep {
  int index = 0;  // position in the script, for messages
  std::optional<double> at;
  std::string whenKind;  // "panel" or "state"
  std::string whenName;
  double delay = 0;
  std::string action;    // the action key
  nlohmann::json value;  // its value
  // run state
  bool fired = false;
  double conditionSince = -1;
};

// Bounds of a script: text size, and steps (each is looked at only while it can fire).
constexpr std::size_t kMaxScriptBytes = 1u << 20;
constexpr std::size_t kMaxScriptSteps = 10000;

// Parses and validates a script. Returns an error naming the step, or nullopt.
std::optional<std::string> ParseSimScript(const nlohmann::json& script, std::vector<SimStep>& out);
// The same from the script's text: size, NUL bytes, nesting and JSON syntax are checked first.
std::optional<std::string> ParseSimScriptText(const std::string& text, std::vector<SimStep>& out);

// "+20h" -> 72000. Units s, m, h, d; the sign is optional. nullopt when malformed.
std::optional<double> ParseClockOffset(const std::string& text);

}  // namespace app

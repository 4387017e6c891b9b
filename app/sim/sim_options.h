#pragma once
// Command line of `torbakk sim`.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace app {

using PrefSetting = std::variant<int, float, std::string>;

struct SimOptions {
  std::string dataDir;  // empty: a fresh temporary folder, removed afterwards
  std::string scene = "Game";
  double seconds = 60;
  int fps = 60;
  std::string scriptPath;  // "-" for standard input
  bool hold = false;
  std::vector<std::pair<std::string, std::string>> remote;
  std::vector<std::pair<std::string, PrefSetting>> prefs;
  std::uint32_t seed = 1;
  std::set<std::string> trace{"analytics", "state", "panels", "ads"};
  std::string consent = "accept";
  std::string region;
  std::string remoteConfig;
  std::string analyticsUrl;  // HTTP collector for accepted analytics events; empty: none
};

// Parses argv (argv[0] is "sim"). Returns an error message naming the argument, or nullopt.
// `helpText` receives the help when --help was given (then the result is nullopt and
// `wantsHelp` is set).
std::optional<std::string> ParseSimOptions(int argc, char** argv, SimOptions& out, bool& wantsHelp,
                                           std::string& helpText);

// "12" -> int, "1.5" -> float, "s:12" or anything else -> text.
PrefSetting ParsePrefValue(const std::string& text);

// The value as the game reads it at key: a number for a key the game keeps as a float (the
// wallet, the tank, best times) becomes a float.
PrefSetting AsTheGameReads(const std::string& key, PrefSetting value);

}  // namespace app

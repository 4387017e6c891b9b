/*
 * Turns argv into a SimOptions and store values into typed variants. CLI11 writes the plain
 * options straight into the result, while the repeatable KEY=VALUE pairs and the trace list are
 * collected as raw text and taken apart afterwards. A --pref value goes through ParsePrefValue,
 * which picks a type from its spelling, and then AsTheGameReads, which adjusts that type by key.
 * The first problem found ends the parse with its message, and the result may be partly filled by
 * then.
 */
#include "app/sim/sim_options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/platform/http_client.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/upgrades.h"
#include "game/run/levels_manager.h"

namespace app {

PrefSetting ParsePrefValue(const std::string& text) {
  if (text.rfind("s:", 0) == 0) return text.substr(2);
  if (!text.empty()) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number that fits 32 bits: "12a" stops strtol at the a and
    // "3000000000" is too large, so both end up as text.
    if (*end == '\0' && errno == 0 && v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
    // Only a dot opens the float branch, so "1e5" stays text while "1.5e5" becomes 150000.
    if (text.find('.') != std::string::npos) {
      errno = 0;
      float f = std::strtof(text.c_str(), &end);
      if (*end == '\0' && errno == 0) return f;
    }
  }
  return text;
}

PrefSetting AsTheGameReads(const std::string& key, PrefSetting value) {
  const bool floatKey = key == game::Upgrades::kPrefsCoins || key == game::Upgrades::kPrefsCurrentFuel ||
                        key.starts_with(game::ChallengeModeManager::kPrefsLevelBestTime) ||
                        key.starts_with(game::LevelsManager::kPrefsLevelBestProgress);
  // Only an int is converted: 500 under the coins key becomes 500.0f. Text passes through
  // unchanged, even under a float key.
  if (const int* i = std::get_if<int>(&value); i && floatKey) return static_cast<float>(*i);
  return value;
}

namespace {
std::optional<std::pair<std::string, std::string>> SplitKeyValue(const std::string& s) {
  auto eq = s.find('=');
  // The first equals sign splits, so a=b=c gives a and b=c, and a= gives an empty value; =b is
  // refused for its empty key.
  if (eq == std::string::npos || eq == 0) return std::nullopt;
  return std::make_pair(s.substr(0, eq), s.substr(eq + 1));
}
}  // namespace

std::optional<std::string> ParseSimOptions(int argc, char** argv, SimOptions& out, bool& wantsHelp,
                                           std::string& helpText) {
  wantsHelp = false;
  CLI::App cli{"Runs the game headless on a virtual clock with scripted input and prints a JSON-lines trace.",
               "torbakk sim"};
  std::vector<std::string> remote, prefs;
  std::string trace;
  cli.add_option("--data-dir", out.dataDir, "data folder (default: a fresh temporary one)");
  cli.add_option("--scene", out.scene, "scene to start (default Game)");
  cli.add_option("--seconds", out.seconds, "game seconds to run (default 60)")
      ->check(CLI::Range(0.0, 86400.0));
  cli.add_option("--fps", out.fps, "frames per second of the virtual clock (default 60)")
      ->check(CLI::Range(1, 1000));
  cli.add_option("--script", out.scriptPath, "JSON script file, or - for standard input");
  cli.add_flag("--hold", out.hold, "hold throttle from 1 s to the end");
  cli.add_option("--remote", remote, "remote parameter KEY=VALUE (repeatable)");
  cli.add_option("--remote-config", out.remoteConfig, "remote configuration JSON file or URL");
  cli.add_option("--analytics-url", out.analyticsUrl,
                 "HTTP collector that accepted analytics events are posted to");
  cli.add_option("--pref", prefs, "store value KEY=VALUE before start (repeatable; s: forces text)");
  cli.add_option("--seed", out.seed, "random seed (default 1)");
  cli.add_option("--trace", trace, "trace kinds: analytics,state,panels,ads,prefs,log,kit,remote,audio,all");
  cli.add_option("--consent", out.consent, "answer to the consent dialog")
      ->check(CLI::IsMember({"accept", "decline"}));
  cli.add_option("--region", out.region, "device region code (e.g. DE)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    wantsHelp = true;
    helpText = cli.help();
    // Success returns nullopt as well, so the caller has to look at wantsHelp to tell the two
    // apart.
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    return std::string(e.what());
  }
  // A range check lets NaN through.
  if (!std::isfinite(out.seconds)) return "--seconds: expected a number of seconds from 0 to 86400";
  std::string origin, path;
  if (!out.analyticsUrl.empty() && !engine::HttpClient::SplitUrl(out.analyticsUrl, &origin, &path))
    return "--analytics-url expects http(s)://host[:port]/path, got '" + out.analyticsUrl + "'";
  for (auto& r : remote) {
    auto kv = SplitKeyValue(r);
    if (!kv) return "--remote expects KEY=VALUE, got '" + r + "'";
    out.remote.push_back(*kv);
  }
  for (auto& p : prefs) {
    auto kv = SplitKeyValue(p);
    if (!kv) return "--pref expects KEY=VALUE, got '" + p + "'";
    out.prefs.emplace_back(kv->first, AsTheGameReads(kv->first, ParsePrefValue(kv->second)));
  }
  if (!trace.empty()) {
    static const std::set<std::string> known{"analytics", "state", "panels", "ads",   "prefs",
                                             "log",       "kit",   "remote", "audio", "all"};
    // Kinds named on the command line replace the default set instead of adding to it; an absent
    // or empty option keeps the defaults.
    out.trace.clear();
    std::size_t start = 0;
    // The <= lets an empty last item be seen: "ads," leaves start at 4, equal to the size, and the
    // empty kind is rejected.
    while (start <= trace.size()) {
      auto comma = trace.find(',', start);
      std::string kind = trace.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!known.count(kind))
        return "--trace: unknown kind '" + kind +
               "' (analytics,state,panels,ads,prefs,log,kit,remote,audio,all)";
      if (kind == "all") {
        // The word all is expanded and not stored, because SimRunner looks up the single kinds.
        out.trace = {"analytics", "state", "panels", "ads", "prefs", "log", "kit", "remote", "audio"};
      } else {
        out.trace.insert(kind);
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return std::nullopt;
}

}  // namespace app

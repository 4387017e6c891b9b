#pragma once
// Helpers for the kit tests: a kit configuration written to a temporary property list, a trace
// recorder, stored consent, and stepping until a background fetch has been applied.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "game/kit/consent_manager.h"
#include "game/kit/kit_configuration.h"

namespace kittest {

using Config = std::map<std::string, std::string>;

// The ids every working configuration has.
inline Config BaseConfig() {
  return {{"appId", "com.test.app"},        {"IronSource_id", "is-key"},
          {"TENJIN_API_KEY", "tenjin-key"}, {"Facebook_appId", "fb-id"},
          {"IronSource_fill_delay", "0.5"}, {"IronSource_banner_fill_delay", "0"}};
}

inline std::string PlistXml(const Config& c) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (auto& [k, v] : c) xml += "  <key>" + k + "</key>\n  <string>" + v + "</string>\n";
  return xml + "</dict>\n</plist>\n";
}

// A temporary folder removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    static int n = 0;
    path = std::filesystem::temp_directory_path() /
           ("torbakk-kit-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    auto p = path / name;
    std::ofstream(p) << text;
    return p.string();
  }
};

// Points the kit at a property list with these values (call after the World exists).
inline void UseConfig(const TempDir& dir, const Config& c) {
  game::KitConfiguration::SetPath(dir.Write("AndroidConfiguration.plist", PlistXml(c)));
}

// Consent answered in an earlier run.
inline void StoreConsent(engine::World& w, bool accepted) {
  w.prefs().SetInt("Kordex_CONSENT_SETTLED", 1);
  for (int t : {0, 1, 2, 3, 100}) w.prefs().SetInt("Kordex_CONSENT_" + std::to_string(t), accepted ? 1 : 0);
}

// Records trace lines of the given kinds while alive.
struct TraceLog {
  std::vector<std::pair<std::string, nlohmann::json>> lines;
  int token = 0;
  TraceLog() {
    token = engine::Trace::sink.Add([this](const std::string& k, const nlohmann::json& f) {
      lines.push_back({k, f});
    });
  }
  ~TraceLog() { engine::Trace::sink.Remove(token); }
  // The "step" values of the kit's start-up lines, in order.
  std::vector<std::string> KitSteps() const {
    std::vector<std::string> out;
    for (auto& [k, f] : lines)
      if (k == "kit" && f.contains("step")) out.push_back(f["step"].get<std::string>());
    return out;
  }
  int Count(const std::string& kind, const std::string& field, const std::string& value) const {
    int n = 0;
    for (auto& [k, f] : lines)
      if (k == kind && f.contains(field) && f[field] == value) ++n;
    return n;
  }
};

inline int IndexOf(const std::vector<std::string>& v, const std::string& s) {
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] == s) return static_cast<int>(i);
  return -1;
}

// Steps frames until `done` holds; the fetch threads are real, so give them a moment between
// frames. False when it never held.
inline bool StepUntil(engine::World& w, const std::function<bool()>& done, int maxFrames = 3000) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    w.Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace kittest

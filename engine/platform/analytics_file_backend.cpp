/*
 * Builds JSON objects for events and user properties and appends each as one line to a file opened
 * on the first write. The HTTP backend calls the same static builders, so both outputs share one
 * format.
 */
#include "engine/platform/analytics_file_backend.h"

#include <filesystem>

#include "engine/log/log.h"
#include "engine/platform/wall_clock.h"

namespace engine {

nlohmann::json AnalyticsFileBackend::EventLine(const AnalyticsEvent& e) {
  nlohmann::json types = nlohmann::json::object();
  for (auto& [k, v] : e.parameters) types[k] = Analytics::TypeName(v);
  // Each inner pair starts with a string, so the library builds an object here, not an array.
  return {{"event", e.name},
          {"time", e.time},
          {"utc", WallClock::NowUnixSeconds()},
          {"parameters", Analytics::ToJson(e.parameters)},
          {"types", types}};
}

nlohmann::json AnalyticsFileBackend::UserPropertyLine(const std::string& name, const std::string& value) {
  return {{"user_property", name}, {"value", value}, {"utc", WallClock::NowUnixSeconds()}};
}

void AnalyticsFileBackend::Append(const nlohmann::json& line) {
  if (failed_) return;
  if (!out_.is_open()) {
    std::error_code ec;
    // The error code keeps this from throwing; if the folder cannot be made, the open below fails
    // and reports it.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    out_.open(path_, std::ios::app | std::ios::binary);
    if (!out_) {
      Log::Error("analytics: cannot open {} for appending; events stay in memory only", path_);
      // One failed open turns this backend off for good, so the error is logged once and not per
      // event.
      failed_ = true;
      return;
    }
  }
  // Bad UTF-8 from a caller becomes U+FFFD instead of throwing mid-game.
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out_.flush();  // each line complete on disk as soon as it is logged
}

void AnalyticsFileBackend::Write(const AnalyticsEvent& e) { Append(EventLine(e)); }

void AnalyticsFileBackend::WriteUserProperty(const std::string& name, const std::string& value) {
  Append(UserPropertyLine(name, value));
}

void AnalyticsFileBackend::Flush() {
  if (out_.is_open()) out_.flush();
}

}  // namespace engine

#pragma once
// Appends accepted events as JSON lines to a file (analytics.jsonl in the data folder). The file
// is created with the first line, so a player who never consents has none.
#include <fstream>
#include <string>

#include "engine/platform/analytics.h"

namespace engine {

class AnalyticsFileBackend : public AnalyticsBackend {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  explicit AnalyticsFileBackend(std::string path) : path_(std::move(path)) {}

  void Write(const AnalyticsEvent& e) override;
  void WriteUserProperty(const std::string& name, const std::string& value) override;
  void Flush() override;
  const std::string& path() const { return path_; }

  // One line: {"event", "time" (game s), "utc" (unix s), "parameters", "types"}.
  static nlohmann::json EventLine(const AnalyticsEvent& e);
  static nlohmann::json UserPropertyLine(const std::string& name, const std::string& value);

 private:
  void Append(const nlohmann::json& line);
  std::string path_;
  std::ofstream out_;
  bool failed_ = false;
};

}  // namespace engine

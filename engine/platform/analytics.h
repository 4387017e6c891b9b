#pragma once
// Analytics sink of the platform services. Events keep their parameter types. While analytics
// consent is not given nothing is written or sent; the trace still shows the event as withheld.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/world.h"

namespace engine {

using AnalyticsValue = std::variant<double, float, std::int64_t, std::int32_t, bool, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

struct AnalyticsEvent {
  std::string name;
  AnalyticsParams parameters;
  double time = 0;  // game seconds
};

// Where accepted events go (the JSON-lines file, an HTTP collector, a test recorder).
class AnalyticsBackend {
 public:
  virtual ~AnalyticsBackend() = default;
  virtual void Write(const AnalyticsEvent& e) = 0;
  virtual void WriteUserProperty(const std::string& name, const std::string& value) = 0;
  virtual void Flush() {}
  // Forgets what is queued and not yet delivered (consent withdrawn).
  virtual void Drop() {}
};

class Analytics : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::Analytics;
  explicit Analytics(World& world) : world_(world) {}

  static void LogEvent(const std::string& name, const AnalyticsParams& parameters = {});
  static void SetUserProperty(const std::string& name, const std::string& value);
  static void SetConsent(bool granted);
  static bool consent();

  void AddBackend(std::unique_ptr<AnalyticsBackend> backend);
  // The JSON-lines file <dataDir>/analytics.jsonl and, when a URL is given, the HTTP collector.
  void AddDefaultBackends(const std::string& dataDir, const std::string& collectorUrl = "");
  // Every event accepted or withheld in this world, in order (tests and the run summary).
  const std::vector<AnalyticsEvent>& sent() const { return sent_; }
  const std::vector<AnalyticsEvent>& withheld() const { return withheld_; }

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  static nlohmann::json ToJson(const AnalyticsParams& parameters);
  static const char* TypeName(const AnalyticsValue& v);

 private:
  void Log(const std::string& name, const AnalyticsParams& parameters);
  World& world_;
  bool consent_ = false;
  std::vector<std::unique_ptr<AnalyticsBackend>> backends_;
  std::vector<AnalyticsEvent> sent_;
  std::vector<AnalyticsEvent> withheld_;
};

}  // namespace engine

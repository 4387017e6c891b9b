#pragma once
// Posts accepted events to an HTTP collector from a background thread: batches of JSON lines
// (application/x-ndjson) with retries and backoff. Delivery results come back to the main
// thread through World::Post, so status and log lines are read and written there only.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/analytics.h"
#include "engine/platform/http_client.h"

namespace engine {

class AnalyticsHttpBackend : public AnalyticsBackend {
 public:
  struct Options {
    int maxAttempts = 5;             // per batch, then the batch is dropped
    double firstRetrySeconds = 0.5;  // doubled after each failure
    double maxRetrySeconds = 30;
    std::size_t maxBatch = 50;      // lines per request
    std::size_t maxQueued = 10000;  // oldest lines are dropped beyond this
    double timeoutSeconds = 5;      // per request, whole
    double quitGraceSeconds = 1;    // what is queued at quit may take this long to go out
  };
  // What the main thread knows about delivery.
  struct Status {
    std::size_t delivered = 0;  // lines the collector accepted
    std::size_t dropped = 0;    // lines given up on
    int failedAttempts = 0;
    std::string lastError;
  };

  // `url` is "http(s)://host[:port]/path". An unusable URL is reported and nothing is sent.
  AnalyticsHttpBackend(World& world, const std::string& url, Options options);
  AnalyticsHttpBackend(World& world, const std::string& url) : AnalyticsHttpBackend(world, url, Options{}) {}
  ~AnalyticsHttpBackend() override;
  AnalyticsHttpBackend(const AnalyticsHttpBackend&) = delete;
  AnalyticsHttpBackend& operator=(const AnalyticsHttpBackend&) = delete;

  void Write(const AnalyticsEvent& e) override;
  void WriteUserProperty(const std::string& name, const std::string& value) override;
  void Flush() override;
  void Drop() override;

  bool valid() const { return valid_; }
  // Updated on the main thread at the start of a frame after each delivery attempt.
  const Status& status() const { return *status_; }

  // Splits "http://host:port/path" into "http://host:port" and "/path"; false when unusable.
  static constexpr std::size_t kMaxReplyBytes = 64 * 1024;
  static bool SplitUrl(const std::string& url, std::string* origin, std::string* path);

 private:
  void Enqueue(std::string line);
  void Run();
  void Report(std::function<void(Status&)> change);

  World& world_;
  Options options_;
  std::string origin_, path_;
  bool valid_ = false;
  std::shared_ptr<Status> status_ = std::make_shared<Status>();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  std::condition_variable ended_;
  bool stop_ = false;
  bool runEnded_ = false;
  bool dropInFlight_ = false;  // the batch being sent goes when its attempt fails
  HttpCancel cancel_;
  std::thread thread_;
};

}  // namespace engine

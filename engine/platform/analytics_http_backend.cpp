#include "engine/platform/analytics_http_backend.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/log/log.h"
#include "engine/platform/analytics_file_backend.h"

namespace engine {

bool AnalyticsHttpBackend::SplitUrl(const std::string& url, std::string* origin, std::string* path) {
  // scheme://host[:port][/path]; host is a name, an IPv4 address or a bracketed IPv6 one.
  std::size_t pos;
  if (url.rfind("http://", 0) == 0)
    pos = 7;
  else if (url.rfind("https://", 0) == 0)
    pos = 8;
  else
    return false;
  std::size_t hostEnd = pos;
  if (hostEnd < url.size() && url[hostEnd] == '[') {
    hostEnd = url.find(']', hostEnd);
    if (hostEnd == std::string::npos || hostEnd == pos + 1) return false;
    for (std::size_t i = pos + 1; i < hostEnd; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(url[i])) && url[i] != ':' && url[i] != '.') return false;
    ++hostEnd;
  } else {
    while (hostEnd < url.size() && (std::isalnum(static_cast<unsigned char>(url[hostEnd])) ||
                                    url[hostEnd] == '.' || url[hostEnd] == '-'))
      ++hostEnd;
    if (hostEnd == pos) return false;
  }
  std::size_t portEnd = hostEnd;
  if (portEnd < url.size() && url[portEnd] == ':') {
    ++portEnd;
    while (portEnd < url.size() && std::isdigit(static_cast<unsigned char>(url[portEnd]))) ++portEnd;
    if (portEnd == hostEnd + 1 || portEnd - hostEnd - 1 > 5) return false;
  }
  if (portEnd < url.size() && url[portEnd] != '/') return false;
  for (std::size_t i = portEnd; i < url.size(); ++i)
    if (static_cast<unsigned char>(url[i]) <= 0x20 || url[i] == 0x7f) return false;
  *origin = url.substr(0, portEnd);
  *path = portEnd < url.size() ? url.substr(portEnd) : "/";
  return true;
}

AnalyticsHttpBackend::AnalyticsHttpBackend(World& world, const std::string& url, Options options)
    : world_(world), options_(options) {
  valid_ = SplitUrl(url, &origin_, &path_);
  if (!valid_) {
    Log::Error("analytics: collector URL '{}' is not http(s)://host[:port]/path; nothing will be posted",
               url);
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

AnalyticsHttpBackend::~AnalyticsHttpBackend() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AnalyticsHttpBackend::Enqueue(std::string line) {
  if (!valid_) return;
  std::size_t dropped = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(line));
    while (queue_.size() > options_.maxQueued) {
      queue_.pop_front();
      ++dropped;
    }
  }
  if (dropped) status_->dropped += dropped;  // main thread: the caller's
  wake_.notify_one();
}

void AnalyticsHttpBackend::Write(const AnalyticsEvent& e) {
  Enqueue(AnalyticsFileBackend::EventLine(e).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsHttpBackend::WriteUserProperty(const std::string& name, const std::string& value) {
  Enqueue(AnalyticsFileBackend::UserPropertyLine(name, value)
              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsHttpBackend::Flush() { wake_.notify_one(); }

void AnalyticsHttpBackend::Report(std::function<void(Status&)> change) {
  world_.Post([status = status_, change = std::move(change)] { change(*status); });
}

void AnalyticsHttpBackend::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping with nothing left
    const std::size_t n = std::min(queue_.size(), options_.maxBatch);
    std::string body;
    for (std::size_t i = 0; i < n; ++i) {
      body += queue_.front();
      body += '\n';
      queue_.pop_front();
    }
    double delay = options_.firstRetrySeconds;
    for (int attempt = 1;; ++attempt) {
      const bool stopping = stop_;
      lock.unlock();
      httplib::Client client(origin_);
      const auto timeout = std::chrono::duration<double>(options_.timeoutSeconds);
      client.set_connection_timeout(std::chrono::duration_cast<std::chrono::microseconds>(timeout));
      client.set_read_timeout(std::chrono::duration_cast<std::chrono::microseconds>(timeout));
      client.set_write_timeout(std::chrono::duration_cast<std::chrono::microseconds>(timeout));
      auto res = client.Post(path_, body, "application/x-ndjson");
      lock.lock();
      if (res && res->status >= 200 && res->status < 300) {
        Report([n](Status& s) { s.delivered += n; });
        break;
      }
      const std::string error = res ? "HTTP " + std::to_string(res->status) : httplib::to_string(res.error());
      // Client errors other than timeouts and rate limits will not get better by retrying.
      const bool permanent =
          res && res->status >= 400 && res->status < 500 && res->status != 408 && res->status != 429;
      const bool giveUp = permanent || attempt >= options_.maxAttempts || stopping;
      Report([n, error, giveUp, origin = origin_](Status& s) {
        ++s.failedAttempts;
        s.lastError = error;
        if (!giveUp) return;
        s.dropped += n;
        Log::Warn("analytics: collector {} refused {} events ({}); dropped them", origin, n, error);
      });
      if (giveUp && stopping && !queue_.empty()) {
        // Shutting down with the collector failing: do not hold the exit up batch by batch.
        const std::size_t rest = queue_.size();
        queue_.clear();
        Report([rest](Status& s) { s.dropped += rest; });
      }
      if (giveUp) break;
      wake_.wait_for(lock, std::chrono::duration<double>(delay), [&] { return stop_; });
      delay = std::min(delay * 2, options_.maxRetrySeconds);
    }
  }
}

}  // namespace engine

/*
 * Queues lines on the calling thread and posts them in batches from one worker. The mutex guards
 * the queue and the stop and drop flags; the worker releases it while sending or waiting, so
 * callers are not held up by the network. A batch leaves the queue before its first attempt and is
 * then counted as delivered or dropped. Destruction allows a short grace period, then cancels the
 * request and joins the thread.
 */
#include "engine/platform/analytics_http_backend.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/log/log.h"
#include "engine/platform/analytics_file_backend.h"
#include "engine/platform/http_client.h"

namespace engine {

bool AnalyticsHttpBackend::SplitUrl(const std::string& url, std::string* origin, std::string* path) {
  return HttpClient::SplitUrl(url, origin, path);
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
  // An unusable URL never started a thread, so there is nothing to stop.
  if (!thread_.joinable()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  stop_ = true;
  wake_.notify_all();
  // What is queued gets a moment to go out; quitting never waits on the collector for longer.
  ended_.wait_for(lock, std::chrono::duration<double>(options_.quitGraceSeconds), [&] { return runEnded_; });
  // The worker needs this mutex to finish, so joining with it held would deadlock. Cancelling
  // comes before the join to cut short a request still under way.
  lock.unlock();
  cancel_.Cancel();
  thread_.join();
}

void AnalyticsHttpBackend::Drop() {
  std::size_t n = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    n = queue_.size();
    queue_.clear();
    // The batch being sent has already left the queue, so clearing cannot reach it. The flag makes
    // the worker give it up if its attempt fails, and the worker counts those lines itself.
    dropInFlight_ = true;
  }
  wake_.notify_all();
  if (n) status_->dropped += n;  // main thread: the caller's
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

// Nudges the worker and returns at once; it does not wait for delivery.
void AnalyticsHttpBackend::Flush() { wake_.notify_one(); }

void AnalyticsHttpBackend::Report(std::function<void(Status&)> change) {
  // The posted task shares ownership of the status, so it still has a valid target if the backend
  // is gone when it runs.
  world_.Post([status = status_, change = std::move(change)] { change(*status); });
}

void AnalyticsHttpBackend::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping with nothing left
    // An earlier Drop() also emptied the queue, so the lines here were added after it and its flag
    // must not hit them.
    dropInFlight_ = false;
    const std::size_t n = std::min(queue_.size(), options_.maxBatch);
    std::string body;
    for (std::size_t i = 0; i < n; ++i) {
      body += queue_.front();
      body += '\n';
      queue_.pop_front();
    }
    double delay = options_.firstRetrySeconds;
    for (int attempt = 1;; ++attempt) {
      // Read before sending: if quitting starts during an attempt, this batch is given up but the
      // next can still be tried. If an attempt begun while quitting fails, the rest of the queue
      // is dropped too.
      const bool stopping = stop_;
      lock.unlock();
      HttpRequest request;
      request.method = "POST";
      request.url = origin_ + path_;
      request.body = body;
      request.contentType = "application/x-ndjson";
      request.deadlineSeconds = options_.timeoutSeconds;
      request.maxBodyBytes = request.maxUnpackedBytes = kMaxReplyBytes;
      const HttpResponse res = HttpClient::Send(request, &cancel_);
      lock.lock();
      if (res.ok && res.status >= 200 && res.status < 300) {
        Report([n](Status& s) { s.delivered += n; });
        break;
      }
      if (dropInFlight_) {  // consent withdrawn meanwhile: this batch is not retried
        Report([n](Status& s) { s.dropped += n; });
        break;
      }
      const std::string error = res.ok ? "HTTP " + std::to_string(res.status) : res.error;
      // Client errors other than timeouts and rate limits will not get better by retrying.
      const bool permanent =
          res.ok && res.status >= 400 && res.status < 500 && res.status != 408 && res.status != 429;
      const bool giveUp = permanent || attempt >= options_.maxAttempts || stopping || stop_;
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
      // Quitting ends this wait early, and the batch then gets one last attempt.
      wake_.wait_for(lock, std::chrono::duration<double>(delay), [&] { return stop_ || dropInFlight_; });
      if (dropInFlight_) {
        Report([n](Status& s) { s.dropped += n; });
        break;
      }
      // With the defaults the waits are 0.5, 1, 2 and 4 s, and the fifth failure gives up. The 30
      // s cap matters only with more attempts or a longer first wait.
      delay = std::min(delay * 2, options_.maxRetrySeconds);
    }
  }
  // Set with the mutex held, so the destructor's timed wait cannot miss it.
  runEnded_ = true;
  ended_.notify_all();
}

}  // namespace engine

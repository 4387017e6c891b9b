/*
 * Runs each request on its own thread and posts the answer to the World, where the callback runs
 * unless the request was cancelled. jobs_ tracks the threads under mutex_, and finished ones are
 * joined on the next Send or inFlight.
 */
#include "engine/platform/http_service.h"

namespace engine {

HttpService::~HttpService() { CancelAll(); }

std::shared_ptr<HttpCancel> HttpService::Send(HttpRequest request, Done done) {
  JoinFinished();
  auto cancel = std::make_shared<HttpCancel>();
  auto finished = std::make_shared<bool>(false);
  World* world = &world_;
  std::thread t([this, world, request = std::move(request), done = std::move(done), cancel, finished] {
    HttpResponse r = HttpClient::Send(request, cancel.get());
    if (!cancel->cancelled() && done)
      world->Post([done, r = std::move(r), cancel] {
        // Checked again because Cancel may come between posting and running.
        if (!cancel->cancelled()) done(r);
      });
    std::lock_guard<std::mutex> lock(mutex_);
    *finished = true;
  });
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back({std::move(t), cancel, finished});
  return cancel;
}

void HttpService::CancelAll() {
  std::list<Job> jobs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs.swap(jobs_);
  }
  // All are cancelled before the first join, so the waits overlap. Joining happens outside mutex_,
  // which each worker takes at its end.
  for (Job& j : jobs) j.cancel->Cancel();
  for (Job& j : jobs)
    if (j.thread.joinable()) j.thread.join();
}

std::size_t HttpService::inFlight() {
  JoinFinished();
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

void HttpService::JoinFinished() {
  std::list<Job> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (*it->finished) {
        auto next = std::next(it);
        done.splice(done.end(), jobs_, it);
        it = next;
      } else {
        ++it;
      }
    }
  }
  for (Job& j : done) j.thread.join();
}

}  // namespace engine

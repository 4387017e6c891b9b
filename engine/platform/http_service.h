#pragma once
// The engine's one way to reach the network from the main thread: each request runs on a thread
// of its own under HttpClient's deadline and caps, and its answer is handed back at the start of
// a frame. Quitting or tearing the world down cancels whatever is still in flight, so leaving
// the game never waits on a server.
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/world.h"
#include "engine/platform/http_client.h"

namespace engine {

class HttpService : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::HttpService;
  using Done = std::function<void(const HttpResponse&)>;

  explicit HttpService(World& world) : world_(world) {}
  ~HttpService() override;
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // Starts `request`; `done` runs on the main thread unless the request was cancelled first.
  // The returned token cancels it.
  std::shared_ptr<HttpCancel> Send(HttpRequest request, Done done);
  // Cancels every request in flight and waits for their threads (each ends within moments).
  void CancelAll();
  std::size_t inFlight();

  void OnFrameStart() override { JoinFinished(); }
  void OnApplicationQuit() override { CancelAll(); }

 private:
  struct Job {
    std::thread thread;
    std::shared_ptr<HttpCancel> cancel;
    std::shared_ptr<bool> finished;  // written under mutex_
  };
  void JoinFinished();

  World& world_;
  std::mutex mutex_;
  std::list<Job> jobs_;
};

}  // namespace engine

#pragma once
// Blocking HTTP(S) requests with an overall deadline, caps on the body as sent and as unpacked,
// and cancellation from another thread. Every network answer the game reads goes through here,
// so a slow, huge or hostile server costs at most the deadline and the caps.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct HttpRequest {
  std::string method = "GET";  // GET or POST
  std::string url;             // http(s)://host[:port][/path]
  std::string body;            // POST only
  std::string contentType;
  double deadlineSeconds = 5;                 // connect, send and receive together
  std::size_t maxBodyBytes = 256 * 1024;      // bytes on the wire
  std::size_t maxUnpackedBytes = 256 * 1024;  // after gzip or deflate
};

struct HttpResponse {
  bool ok = false;  // a complete answer arrived (any status)
  int status = 0;
  std::string body;   // unpacked
  std::string error;  // why not, when !ok
};

// Shared by a request and whoever may cancel it (the service at quit, a backend stopping).
class HttpCancel {
 public:
  void Cancel();
  bool cancelled() const { return cancelled_; }

 private:
  friend class HttpClient;
  void SetStopper(std::function<void()> stop);
  std::mutex mutex_;
  std::function<void()> stop_;
  std::atomic<bool> cancelled_{false};
};

class HttpClient {
 public:
  static HttpResponse Send(const HttpRequest& request, HttpCancel* cancel = nullptr);

  // Splits "http://host:port/path" into "http://host:port" and "/path"; false when unusable.
  static bool SplitUrl(const std::string& url, std::string* origin, std::string* path);
  // Unpacks a gzip or zlib stream; nullopt-like false when it is broken or grows past `limit`.
  static bool Inflate(const std::string& packed, std::size_t limit, std::string* out, std::string* error);
  // Where the HTTP module is looked for, in order, for an executable in `executableDir`.
  static std::vector<std::string> ModuleCandidates(const std::string& executableDir);
};

}  // namespace engine

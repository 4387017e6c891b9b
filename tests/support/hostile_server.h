#pragma once
// A loopback HTTP server (127.0.0.1 only) that answers the way bad servers do: huge bodies,
// compressed bombs, junk, trickling or hanging answers. Every loop is bounded and a hanging
// answer ends when the server is destroyed, so a test can never leave it running.
#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

inline std::string Gzip(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

class HostileServer {
 public:
  // A type the server library does not compress on its own, so bodies go out as given.
  static constexpr const char* kRaw = "application/octet-stream";

  // Routes: /body (the `body` given, `gzipped` on request), /huge (a 1.5 GB Content-Length),
  // /endless (chunked, no length, up to 64 MB), /bomb (gzip of 16 MB), /slow (a byte every
  // 50 ms, at most 400), /hang (nothing until the server goes).
  explicit HostileServer(std::string body = "{}", bool gzipped = false)
      : body_(std::move(body)), gzipped_(gzipped) {
    server_.Get("/body", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      if (gzipped_) {
        res.set_content(Gzip(body_), kRaw);
        res.set_header("Content-Encoding", "gzip");
      } else {
        res.set_content(body_, "application/json");
      }
    });
    server_.Get("/huge", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content_provider(std::size_t{1536} << 20, kRaw,
                               [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                 static const std::string chunk(64 * 1024, ' ');
                                 return sink.write(chunk.data(), std::min(length, chunk.size()));
                               });
    });
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_chunked_content_provider(kRaw, [](std::size_t offset, httplib::DataSink& sink) {
        static const std::string chunk(64 * 1024, '[');
        if (offset >= (std::size_t{64} << 20)) {
          sink.done();
          return true;
        }
        return sink.write(chunk.data(), chunk.size());
      });
    });
    static const std::string bomb = Gzip(std::string(std::size_t{16} << 20, ' '));  // made once
    server_.Get("/bomb", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content(bomb, kRaw);
      res.set_header("Content-Encoding", "gzip");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_chunked_content_provider("application/json",
                                       [this](std::size_t offset, httplib::DataSink& sink) {
                                         if (offset >= 400 || WaitReleased(std::chrono::milliseconds(50))) {
                                           sink.done();
                                           return true;
                                         }
                                         return sink.write(" ", 1);
                                       });
    });
    server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      WaitReleased(std::chrono::seconds(30));
      res.set_content("{}", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~HostileServer() {
    Release();
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& route) const {
    return "http://127.0.0.1:" + std::to_string(port_) + route;
  }
  // Ends hanging and trickling answers.
  void Release() {
    {
      std::lock_guard<std::mutex> lock(m_);
      released_ = true;
    }
    cv_.notify_all();
  }
  bool released() {
    std::lock_guard<std::mutex> lock(m_);
    return released_;
  }

  std::atomic<int> requests{0};

 private:
  bool WaitReleased(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, d, [&] { return released_; });
  }
  std::string body_;
  bool gzipped_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
};

}  // namespace testsupport

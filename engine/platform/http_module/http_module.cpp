// The HTTP module: HttpConnection over the HTTP library. Built as libtorbakk_http.so and loaded by
// HttpClient on first use; nothing else of the game links the HTTP or TLS libraries.
#include <httplib.h>

#include <chrono>
#include <memory>

#include "engine/platform/http_connection.h"

namespace {

// Adapts httplib's client to HttpConnection: the constructor fixes the settings, Send turns one
// call into one httplib request and passes headers and body pieces to the hooks as they arrive,
// and Stop breaks into it from another thread.
class HttplibConnection final : public engine::HttpConnection {
 public:
  HttplibConnection(const char* origin, long long timeoutMicros) : client_(origin) {
    const std::chrono::microseconds timeout(timeoutMicros);
    client_.set_connection_timeout(timeout);
    client_.set_read_timeout(timeout);
    client_.set_write_timeout(timeout);
    client_.set_decompress(false);  // HttpClient unpacks, with a cap
    client_.set_keep_alive(false);
  }

  Result Send(const std::string& method, const std::string& path, const std::string& body,
              const std::string& contentType, const Hooks& hooks) override {
    httplib::Request req;
    req.method = method;
    req.path = path;
    // Offers only encodings that HttpClient::Send can unpack; others end in an error there.
    req.headers.emplace("Accept-Encoding", "gzip, deflate");
    if (method == "POST") {
      req.body = body;
      req.headers.emplace("Content-Type", contentType);
    }
    req.response_handler = [&](const httplib::Response& r) {
      if (!r.has_header("Content-Length")) return hooks.onHeaders(nullptr);
      const std::string len = r.get_header_value("Content-Length");
      return hooks.onHeaders(&len);
    };
    req.content_receiver = [&](const char* data, std::size_t n, std::uint64_t, std::uint64_t) {
      return hooks.onBody(data, n);
    };
    // The lambdas capture by reference, which holds because send returns only after the exchange
    // is over. A hook returning false makes the result an error too.
    httplib::Result res = client_.send(req);
    Result out;
    if (!res) {
      out.error = httplib::to_string(res.error());
      return out;
    }
    // Set whatever the status, so a 404 counts as a whole answer.
    out.complete = true;
    out.status = res->status;
    out.contentEncoding = res->get_header_value("Content-Encoding");
    return out;
  }

  void Stop() override { client_.stop(); }

 private:
  httplib::Client client_;
};

engine::HttpConnection* Open(const char* origin, long long timeoutMicros) {
  return new HttplibConnection(origin, timeoutMicros);
}

constexpr engine::HttpModuleApi kApi{engine::kHttpModuleVersion, &Open};

}  // namespace

// C linkage keeps the name unmangled for dlsym; it must match kHttpModuleEntry, and default
// visibility exports it.
extern "C" __attribute__((visibility("default"))) const engine::HttpModuleApi* torbakk_http_module() {
  return &kApi;
}

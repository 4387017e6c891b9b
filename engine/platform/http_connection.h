#pragma once
// The wire side of HttpClient, in a module of its own (libtorbakk_http.so): the HTTP library and
// the TLS library it links are loaded the first time the game talks to a server, so a run that
// never does (no analytics address, remote values from files) does not carry them.
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// One request over one connection. Send blocks; Stop may be called from another thread and ends
// a Send in flight.
class HttpConnection {
 public:
  struct Hooks {
    // Called once the status line and headers are in, with the Content-Length header when the
    // server sent one; false stops the transfer.
    std::function<bool(const std::string* contentLength)> onHeaders;
    // Called for each piece of the body as it arrives (still packed); false stops the transfer.
    std::function<bool(const char* data, std::size_t size)> onBody;
  };
  struct Result {
    bool complete = false;  // a whole answer arrived
    int status = 0;
    std::string contentEncoding;
    std::string error;  // the library's reason when !complete
  };

  virtual ~HttpConnection() = default;
  virtual Result Send(const std::string& method, const std::string& path, const std::string& body,
                      const std::string& contentType, const Hooks& hooks) = 0;
  virtual void Stop() = 0;
};

// What the module exports under kHttpModuleEntry. A bumped version refuses a stale module.
struct HttpModuleApi {
  int version;
  // A connection to "scheme://host[:port]" whose socket waits at most timeoutMicros at each stage;
  // the caller owns it (delete through the virtual destructor).
  HttpConnection* (*open)(const char* origin, long long timeoutMicros);
};

inline constexpr int kHttpModuleVersion = 1;
inline constexpr const char* kHttpModuleEntry = "torbakk_http_module";
inline constexpr const char* kHttpModuleFile = "libtorbakk_http.so";

}  // namespace engine

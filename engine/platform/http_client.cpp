/*
 * Runs one blocking HTTP request under a deadline, two size caps and outside cancellation. Send
 * splits the URL, loads the module on first use, opens a connection through it and starts a
 * watchdog thread, then collects the body through hooks that can refuse it midway. Afterwards it
 * joins the watchdog and either picks one reason for failure or unpacks the body. HttpCancel
 * reaches the connection only while Send is running.
 */
#include "engine/platform/http_client.h"

#include <dlfcn.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

#include "engine/core/content_dir.h"
#include "engine/platform/http_connection.h"

namespace engine {

namespace {

struct LoadedModule {
  const HttpModuleApi* api = nullptr;
  std::string error;  // why it could not be loaded
};

// Loaded once, on the first request, and kept to the end of the process (its connections' code
// lives there). Only the game's own folders are tried, never a path from outside input.
const LoadedModule& Module() {
  // Initialisation of a function static is thread-safe, so concurrent first requests share one
  // load; a failed load is remembered too and not retried.
  static const LoadedModule loaded = [] {
    LoadedModule m;
    const std::vector<std::string> candidates = HttpClient::ModuleCandidates(ExecutableDir());
    if (candidates.empty()) m.error = "the executable's folder is unknown";
    for (const std::string& path : candidates) {
      // RTLD_NOW makes unresolved symbols fail here, where the next candidate can still be tried,
      // and RTLD_LOCAL keeps the module's symbols from resolving later libraries.
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        m.error += (m.error.empty() ? "" : "; ") + std::string(dlerror());
        continue;
      }
      using Entry = const HttpModuleApi* (*)();
      auto entry = reinterpret_cast<Entry>(dlsym(handle, kHttpModuleEntry));
      const HttpModuleApi* api = entry ? entry() : nullptr;
      if (!api || api->version != kHttpModuleVersion) {
        m.error += (m.error.empty() ? "" : "; ") + path + " is not this build's HTTP module";
        continue;
      }
      m.api = api;
      // Drops the complaints about earlier candidates.
      m.error.clear();
      break;
    }
    return m;
  }();
  return loaded;
}

}  // namespace

std::vector<std::string> HttpClient::ModuleCandidates(const std::string& executableDir) {
  if (executableDir.empty()) return {};
  // Installed: the module in the game's library folder; a build tree: beside the executable.
  return {executableDir + "/" TORBAKK_HTTP_MODULE_DIR "/" + kHttpModuleFile,
          executableDir + "/" + kHttpModuleFile};
}

void HttpCancel::Cancel() {
  // The flag goes up before the stopper is tried, so a Cancel that finds none set is still noticed
  // by Send's checks.
  cancelled_ = true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (stop_) stop_();
}

void HttpCancel::SetStopper(std::function<void()> stop) {
  // Shares the lock with Cancel: once SetStopper(nullptr) returns, no old stopper is still running
  // and Send can let its connection go.
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = std::move(stop);
}

bool HttpClient::SplitUrl(const std::string& url, std::string* origin, std::string* path) {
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
  // A space or line break would cut the request line short, so such bytes refuse the whole URL.
  for (std::size_t i = portEnd; i < url.size(); ++i)
    if (static_cast<unsigned char>(url[i]) <= 0x20 || url[i] == 0x7f) return false;
  *origin = url.substr(0, portEnd);
  *path = portEnd < url.size() ? url.substr(portEnd) : "/";
  return true;
}

bool HttpClient::Inflate(const std::string& packed, std::size_t limit, std::string* out, std::string* error) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 32) != Z_OK) {  // 15 + 32: gzip or zlib header, detected
    *error = "cannot start unpacking";
    return false;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  out->clear();
  char buf[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      *error = "broken compressed body";
      return false;
    }
    const std::size_t n = sizeof buf - z.avail_out;
    // Tested before appending, so out never holds more than limit bytes however far a small input
    // expands.
    if (out->size() + n > limit) {
      inflateEnd(&z);
      *error = "unpacked body larger than " + std::to_string(limit) + " bytes";
      return false;
    }
    out->append(buf, n);
    if (rc == Z_OK && n == 0 && z.avail_in == 0) {  // input ended before the stream did
      inflateEnd(&z);
      *error = "truncated compressed body";
      return false;
    }
  }
  inflateEnd(&z);
  return true;
}

HttpResponse HttpClient::Send(const HttpRequest& request, HttpCancel* cancel) {
  HttpResponse out;
  std::string origin, path;
  if (!SplitUrl(request.url, &origin, &path)) {
    out.error = "not an http(s)://host[:port]/path URL";
    return out;
  }
  using Clock = std::chrono::steady_clock;
  // A negative deadlineSeconds counts as zero. With 5, the watchdog acts at about 5 s, while each
  // socket stage may wait about 6 s.
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, request.deadlineSeconds)));
  // The socket timeouts are only a backstop: the watchdog below ends the request at the deadline.
  const auto budget = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()) +
                      std::chrono::seconds(1);

  const LoadedModule& module = Module();
  if (!module.api) {
    out.error = "HTTP support is not available: " + module.error;
    return out;
  }
  const std::unique_ptr<HttpConnection> connection(module.api->open(origin.c_str(), budget.count()));

  HttpCancel local;
  HttpCancel& token = cancel ? *cancel : local;
  token.SetStopper([&connection] { connection->Stop(); });

  // The watchdog ends a request that outlives its deadline, whatever stage it is in.
  std::mutex doneMutex;
  std::condition_variable doneCv;
  bool done = false;
  std::atomic<bool> timedOut{false};
  // It also repeats a cancellation that came while the socket was still being opened.
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(doneMutex);
    while (!doneCv.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
      if (Clock::now() >= deadline) timedOut = true;
      if (timedOut || token.cancelled()) {
        // Stop runs without doneMutex, so Send can set done meanwhile.
        lock.unlock();
        connection->Stop();
        lock.lock();
      }
    }
  });

  std::string raw;
  std::string tooLarge;
  HttpConnection::Hooks hooks;
  hooks.onHeaders = [&](const std::string* len) {
    // Any 18 digits fit in 64 bits, and the leading 0 makes stoull return 0 instead of throwing on
    // empty or non-numeric text. With the default cap of 262144, "262145" is refused before any
    // body is read.
    if (len && (len->size() > 18 || std::stoull("0" + *len) > request.maxBodyBytes)) {
      tooLarge = "body of " + *len + " bytes is larger than " + std::to_string(request.maxBodyBytes);
      return false;
    }
    return !token.cancelled() && !timedOut;
  };
  hooks.onBody = [&](const char* data, std::size_t n) {
    // Counts what really arrives, since Content-Length may be absent.
    if (raw.size() + n > request.maxBodyBytes) {
      tooLarge = "body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
      return false;
    }
    raw.append(data, n);
    return !token.cancelled() && !timedOut;
  };
  HttpConnection::Result res;
  if (!token.cancelled())
    res = connection->Send(request.method, path, request.body, request.contentType, hooks);
  {
    // Changing done under the lock keeps the watchdog from missing it between testing the
    // condition and going to sleep.
    std::lock_guard<std::mutex> lock(doneMutex);
    done = true;
  }
  doneCv.notify_all();
  // The watchdog and the stopper both use connection, so the thread is joined and the stopper
  // cleared before connection is destroyed on return.
  watchdog.join();
  token.SetStopper(nullptr);

  // A refusing hook, a cancel or a timeout also leaves the result incomplete, so these reasons are
  // tested before the library's own error.
  if (!tooLarge.empty()) {
    out.error = tooLarge;
  } else if (token.cancelled()) {
    out.error = "cancelled";
  } else if (timedOut || (!res.complete && Clock::now() >= deadline)) {
    out.error = "no complete answer within " + std::to_string(request.deadlineSeconds) + " s";
  } else if (!res.complete) {
    out.error = res.error;
  } else {
    out.status = res.status;
    const std::string& encoding = res.contentEncoding;
    if (encoding.empty() || encoding == "identity") {
      // The unpacked cap holds for plain bodies too, as it may be set lower than maxBodyBytes.
      if (raw.size() > request.maxUnpackedBytes)
        out.error = "body larger than " + std::to_string(request.maxUnpackedBytes) + " bytes";
      else
        out.body = std::move(raw);
    } else if (encoding == "gzip" || encoding == "deflate" || encoding == "x-gzip") {
      Inflate(raw, request.maxUnpackedBytes, &out.body, &out.error);
    } else {
      out.error = "unsupported content encoding '" + encoding + "'";
    }
    out.ok = out.error.empty();
  }
  // Inflate can leave a partly unpacked body behind when it fails.
  if (!out.ok) out.body.clear();
  return out;
}

}  // namespace engine

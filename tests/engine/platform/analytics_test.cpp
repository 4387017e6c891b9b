/*
 * Follows analytics calls from the static logging functions to a backend. One group reads back the
 * JSON lines that the default backends write into a temporary directory. The other posts to a
 * small HTTP server running in the same process, which can be told to refuse a number of requests
 * first. In both groups a World has to exist and hold the backend before consent is given and
 * events are logged. HTTP results come back through World::Post, so those tests step frames until
 * the backend's status shows the outcome.
 */
#include "engine/platform/analytics.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/platform/analytics_file_backend.h"
#include "engine/platform/analytics_http_backend.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A file that does not exist gives an empty vector, because getline fails at once. An empty line
// throws, since an empty string is not JSON.
std::vector<nlohmann::json> ReadLines(const fs::path& p) {
  std::vector<nlohmann::json> out;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));  // throws if not JSON
  return out;
}

// The process id in the directory name keeps test processes that run at the same time apart. Tests
// within one process share the directory and depend on it being removed before and after each.
class AnalyticsFile : public ::testing::Test {
 protected:
  AnalyticsFile() : dir(fs::temp_directory_path() / ("torbakk_analytics_" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    w.Get<Analytics>().AddDefaultBackends(dir.string());
  }
  ~AnalyticsFile() override { fs::remove_all(dir); }
  fs::path file() const { return dir / "analytics.jsonl"; }
  fs::path dir;
  World w;
};

// Both calls are traced while consent is missing, but the withheld list takes up the event alone:
// two trace entries against one withheld entry.
TEST_F(AnalyticsFile, NothingIsWrittenWithoutConsentAndTheTraceSaysWithheld) {
  std::vector<nlohmann::json> trace;
  // The sink outlives this test and the lambda refers to a local vector, so the token is needed to
  // unhook it before that vector goes away.
  auto token = Trace::sink.Add([&](const std::string& kind, const nlohmann::json& j) {
    if (kind == "analytics") trace.push_back(j);
  });
  Analytics::LogEvent("level_start", {{"level", std::int32_t{3}}});
  Analytics::SetUserProperty("truck", "T1");
  Trace::sink.Remove(token);
  EXPECT_FALSE(fs::exists(file())) << "written before consent";
  EXPECT_EQ(w.Get<Analytics>().withheld().size(), 1u);
  EXPECT_TRUE(w.Get<Analytics>().sent().empty());
  ASSERT_EQ(trace.size(), 2u);
  // With false as the default, an entry that lacks the field fails here too.
  EXPECT_EQ(trace[0].value("withheld", false), true);
  EXPECT_EQ(trace[1].value("withheld", false), true);
}

// JSON has a single number type, so the line carries a separate "types" object; without it a
// reader could not tell float from double or int32 from int64.
TEST_F(AnalyticsFile, LinesAreJsonWithParameterTypesPreserved) {
  Analytics::SetConsent(true);
  Analytics::LogEvent("all_types", {{"d", 2.5},
                                    {"whole", 3.0},
                                    {"f", 0.1f},
                                    {"big", std::int64_t{1} << 40},
                                    {"i", std::int32_t{-7}},
                                    {"b", true},
                                    {"s", std::string("quote \" newline \n ünï")}});
  Analytics::LogEvent("no_params");
  Analytics::SetUserProperty("truck", "T1");
  auto lines = ReadLines(file());
  ASSERT_EQ(lines.size(), 3u);
  const auto& p = lines[0]["parameters"];
  EXPECT_EQ(lines[0]["event"], "all_types");
  EXPECT_TRUE(p["d"].is_number_float());
  EXPECT_DOUBLE_EQ(p["d"].get<double>(), 2.5);
  EXPECT_TRUE(p["whole"].is_number_float()) << "a whole double must not turn into an integer";
  EXPECT_TRUE(p["f"].is_number_float());
  // Widening 0.1f to double gives about 0.1000000015, far outside the tolerance of
  // EXPECT_DOUBLE_EQ. The float therefore has to be written as the short decimal 0.1.
  EXPECT_DOUBLE_EQ(p["f"].get<double>(), 0.1) << "float written with spurious digits";
  EXPECT_TRUE(p["big"].is_number_integer());
  // 2 to the power of 40 does not fit in 32 bits, so narrowing anywhere on the way would show.
  EXPECT_EQ(p["big"].get<std::int64_t>(), std::int64_t{1} << 40);
  EXPECT_TRUE(p["i"].is_number_integer());
  EXPECT_EQ(p["i"].get<int>(), -7);
  EXPECT_TRUE(p["b"].is_boolean());
  EXPECT_EQ(p["s"], "quote \" newline \n ünï");
  const nlohmann::json types{{"d", "double"}, {"whole", "double"}, {"f", "float"}, {"big", "int64"},
                             {"i", "int32"},  {"b", "bool"},       {"s", "string"}};
  EXPECT_EQ(lines[0]["types"], types);
  EXPECT_TRUE(lines[1]["parameters"].empty());
  EXPECT_EQ(lines[2]["user_property"], "truck");
  EXPECT_EQ(lines[2]["value"], "T1");
}

TEST_F(AnalyticsFile, WithdrawnConsentStopsWritingAndLinesAppendAcrossRuns) {
  Analytics::SetConsent(true);
  Analytics::LogEvent("one");
  Analytics::SetConsent(false);
  Analytics::LogEvent("hidden");
  EXPECT_EQ(ReadLines(file()).size(), 1u);
  {
    World again;  // a later run appends to the same file
    again.Get<Analytics>().AddDefaultBackends(dir.string());
    Analytics::SetConsent(true);
    Analytics::LogEvent("two");
  }
  // The first World and its backend still exist and point at the same file. One added line thus
  // also shows that "two" was not written twice, and that "hidden" was not caught up on.
  auto lines = ReadLines(file());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["event"], "two");
}

// A loopback collector that fails the first `failures` posts with `failStatus`.
class Collector {
 public:
  Collector(int failures, int failStatus) : failures_(failures), failStatus_(failStatus) {
    server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on a server thread while the test waits on its own, so counters and lines
      // change under the lock.
      std::lock_guard<std::mutex> lock(m_);
      ++posts;
      // A refused post counts in posts but its body is discarded. With failures = 2 and status
      // 503, posts one and two get 503 and the third is parsed.
      if (failures_ > 0) {
        --failures_;
        res.status = failStatus_;
        return;
      }
      // Each line must end in a newline: "{}\n{}\n" gives two entries, while text after the last
      // newline is not recorded.
      std::size_t start = 0;
      for (std::size_t nl; (nl = req.body.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(nlohmann::json::parse(req.body.substr(start, nl - start)));
      contentType = req.get_header_value("Content-Type");
      res.status = 204;
      cv_.notify_all();
    });
    // The system picks the port, and it is known before the thread starts, so url() works as soon
    // as the constructor returns.
    port = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the listen loop runs would be lost and leave the thread running.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~Collector() {
    // The thread sits in the listen loop until stop(), so joining first would block forever.
    server_.stop();
    thread_.join();
  }
  // The condition is tested before waiting, so lines that arrived earlier count. A false result
  // after 10 s keeps a failure from hanging the run.
  bool WaitForLines(std::size_t n) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return lines.size() >= n; });
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/collect"; }

  int port = 0;
  int posts = 0;
  std::vector<nlohmann::json> lines;
  std::string contentType;

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  int failures_, failStatus_;
};

// Steps frames until `done` holds (results arrive through World::Post), for at most 10 s.
template <typename F>
bool StepUntil(World& w, F done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    w.Step(1.0 / 60);
    std::this_thread::yield();
  }
  return true;
}

// Keeps the waits between tries short. maxAttempts includes the first try: with 4, an unreachable
// server leads to four failed attempts and one dropped event.
AnalyticsHttpBackend::Options FastRetries() {
  AnalyticsHttpBackend::Options o;
  o.firstRetrySeconds = 0.01;
  o.maxAttempts = 4;
  o.timeoutSeconds = 2;
  return o;
}

TEST(AnalyticsHttp, RetriesUntilTheCollectorAcceptsAndReportsOnTheMainThread) {
  Collector collector(2, 503);
  World w;
  auto backend = std::make_unique<AnalyticsHttpBackend>(w, collector.url(), FastRetries());
  AnalyticsHttpBackend* http = backend.get();
  w.Get<Analytics>().AddBackend(std::move(backend));
  Analytics::SetConsent(true);
  Analytics::LogEvent("coins", {{"amount", std::int32_t{40}}, {"ratio", 0.5f}});
  Analytics::SetUserProperty("region", "DE");
  ASSERT_TRUE(collector.WaitForLines(2));
  // Lines reaching the collector do not yet mean the status has changed; that takes a stepped
  // frame on this thread.
  ASSERT_TRUE(StepUntil(w, [&] { return http->status().delivered == 2; }));
  EXPECT_EQ(http->status().failedAttempts, 2);
  // The last error is still there after the later success.
  EXPECT_EQ(http->status().lastError, "HTTP 503");
  EXPECT_EQ(collector.contentType, "application/x-ndjson");
  EXPECT_EQ(collector.lines[0]["event"], "coins");
  EXPECT_TRUE(collector.lines[0]["parameters"]["amount"].is_number_integer());
  EXPECT_EQ(collector.lines[0]["types"]["ratio"], "float");
  EXPECT_EQ(collector.lines[1]["user_property"], "region");
}

TEST(AnalyticsHttp, ClientErrorsAreNotRetriedAndNothingGoesOutWithoutConsent) {
  Collector collector(100, 400);
  World w;
  auto backend = std::make_unique<AnalyticsHttpBackend>(w, collector.url(), FastRetries());
  AnalyticsHttpBackend* http = backend.get();
  w.Get<Analytics>().AddBackend(std::move(backend));
  // Must not be queued and sent once consent arrives on the next line.
  Analytics::LogEvent("withheld");
  Analytics::SetConsent(true);
  Analytics::LogEvent("rejected");
  ASSERT_TRUE(StepUntil(w, [&] { return http->status().dropped == 1; }));
  EXPECT_EQ(http->status().failedAttempts, 1);
  EXPECT_EQ(collector.posts, 1) << "the withheld event was posted, or a 400 was retried";
}

TEST(AnalyticsHttp, UnreachableCollectorGivesUpAfterItsAttempts) {
  int port;
  {
    // Leaving the block destroys the collector and closes its port, so the backend finds no
    // listener there.
    Collector probe(0, 200);  // a port that was free a moment ago
    port = probe.port;
  }
  World w;
  auto backend = std::make_unique<AnalyticsHttpBackend>(w, "http://127.0.0.1:" + std::to_string(port) + "/c",
                                                        FastRetries());
  AnalyticsHttpBackend* http = backend.get();
  w.Get<Analytics>().AddBackend(std::move(backend));
  Analytics::SetConsent(true);
  Analytics::LogEvent("lost");
  ASSERT_TRUE(StepUntil(w, [&] { return http->status().dropped == 1; }));
  EXPECT_EQ(http->status().failedAttempts, 4);
}

TEST(AnalyticsHttp, CollectorUrlsMustBeHttp) {
  struct Case {
    const char* url;
    bool ok;
    const char* origin;
    const char* path;
  };
  const Case cases[] = {
      {"http://localhost:8080/collect", true, "http://localhost:8080", "/collect"},
      {"https://stats.example.org", true, "https://stats.example.org", "/"},
      {"http://[::1]:9/x?y=1", true, "http://[::1]:9", "/x?y=1"},
      {"file:///tmp/x", false, "", ""},
      {"http://host name/x", false, "", ""},
      {"localhost:8080", false, "", ""},
      {"", false, "", ""},
  };
  for (auto& c : cases) {
    std::string origin, path;
    EXPECT_EQ(AnalyticsHttpBackend::SplitUrl(c.url, &origin, &path), c.ok) << c.url;
    // What the outputs hold after a refused URL is not pinned down.
    if (!c.ok) continue;
    EXPECT_EQ(origin, c.origin);
    EXPECT_EQ(path, c.path);
  }
  World w;
  // A bad URL does not stop construction; the backend reports it through valid().
  AnalyticsHttpBackend bad(w, "ftp://x");
  EXPECT_FALSE(bad.valid());
}

}  // namespace

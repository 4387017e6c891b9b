/*
 * Checks the store of remote values from packaged defaults through a fetch to overrides, with
 * sources that are files, loopback servers or servers that misbehave. A test creates the store
 * through Fixture, sets a source, starts a fetch and steps the World until the success or the fail
 * event arrives, since results reach the game through stepped frames. Values are then read back by
 * key, or through PM with a fallback that usually differs from the expected value, which tells a
 * stored value from a missing one. The rule behind most failure cases is that a failed fetch
 * changes nothing.
 */
#include "game/kit/firebase_remote_config.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/world.h"
#include "game/ads/pm.h"
#include "game/kit/remote_number.h"
#include "kit_test_support.h"
#include "tests/support/hostile_server.h"

using namespace game;

namespace {

// A config server on a free loopback port, running on its own thread.
struct LoopbackServer {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Binding comes before the thread starts, so the port the system picked is known when Url() is
  // called. The constructor then waits until the server is running, so a fetch started right
  // afterwards is not refused.
  explicit LoopbackServer(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
    server.Get("/config.json", std::move(handler));
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
  }
  // Stopping makes the listen call on the other thread return, and only then can join finish. A
  // std::thread destroyed while still joinable would terminate the process.
  ~LoopbackServer() {
    server.stop();
    thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/config.json"; }
};

// A store object initialised with the packaged defaults, counting fetch results.
struct Fixture {
  int success = 0, fail = 0;
  FirebaseRemoteConfig* rc = nullptr;
  // Needs an existing World, because it creates a game object. The handlers are added before
  // Initialize, so no result is missed. They capture this, so the fixture must stay in place and
  // outlive the World; the tests declare it first for that reason.
  void Create() {
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Add([this] { ++success; });
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Add([this] { ++fail; });
    rc = engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
    rc->Initialize();
  }
  // True after either result, so a wait on it also ends when the fetch went the wrong way, and the
  // checks that follow can tell which one it was.
  bool Done() const { return success + fail > 0; }
};

TEST(FirebaseRemoteConfig, DefaultsThenFetchedValuesThenOverrides) {
  kittest::TempDir dir;
  Fixture f;
  engine::World w;
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("refill_threshold"), "") << "no store object yet";
  f.Create();
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("refill_threshold"), "0.7");
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("no_such_key"), "");

  // The three values are a text, a number and a boolean. The store hands each back as text, so the
  // number 3 is read as "3" below.
  FirebaseRemoteConfig::SetSource(dir.Write(
      "remote.json", R"({"refill_threshold": "0.5", "golden_frame_1": 3, "ENABLE_BANNERS": true})"));
  f.rc->FetchFirebaseRemoteConfig();
  ASSERT_TRUE(kittest::StepUntil(w, [&] { return f.Done(); }));
  EXPECT_EQ(f.success, 1);
  EXPECT_TRUE(f.rc->FirebaseConfigReady());
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("refill_threshold"), "0.5");
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("golden_frame_1"), "3");
  EXPECT_TRUE(PM::GetRemoteParameterBool("ENABLE_BANNERS"));
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("upgrades_cost_multiplier"), "1") << "defaults stay under";

  // An override beats the fetched value: 0.9 is returned although the fetch set 0.5 and the
  // caller's fallback is 0.7.
  FirebaseRemoteConfig::SetOverride("refill_threshold", "0.9");
  EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("refill_threshold", 0.7f), 0.9f);
}

TEST(FirebaseRemoteConfig, MalformedFileFailsAndKeepsTheValues) {
  kittest::TempDir dir;
  Fixture f;
  engine::World w;
  f.Create();
  // The first text is a syntax error. The second is valid JSON, but an array at the top level has
  // no keys to look up and must fail as well.
  for (const char* text : {"{not json", "[1, 2]"}) {
    // Without this reset the second pass would see the failure of the first one and stop waiting
    // before its own fetch had ended.
    f.fail = 0;
    FirebaseRemoteConfig::SetSource(dir.Write("bad.json", text));
    f.rc->FetchFirebaseRemoteConfig();
    ASSERT_TRUE(kittest::StepUntil(w, [&] { return f.fail > 0; })) << text;
    EXPECT_EQ(f.success, 0);
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("refill_threshold"), "0.7");
  }
}

TEST(FirebaseRemoteConfig, LoopbackServerConfigIsAppliedWithoutBlockingFrames) {
  // These are declared before the server, so they are destroyed after it. Its destructor joins the
  // thread whose handler uses them.
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> requests{0};
  LoopbackServer server([&](const httplib::Request&, httplib::Response& res) {
    // Counted before the handler blocks, so the test can tell that the request has arrived while
    // the answer is still withheld.
    ++requests;
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return release; });
    res.set_content(R"({"ENABLE_REWARDS": "true", "refill_threshold": "0.4"})", "application/json");
  });
  Fixture f;
  engine::World w;
  f.Create();
  FirebaseRemoteConfig::SetSource(server.Url());
  f.rc->FetchFirebaseRemoteConfig();

  // The server holds its answer: frames keep running and nothing is applied yet.
  ASSERT_TRUE(kittest::StepUntil(w, [&] { return requests > 0; }));
  const auto frameBefore = w.time().frameCount;
  // A fetch running on the game thread would be stuck behind the handler here, and these 20 steps
  // would not get through.
  for (int i = 0; i < 20; ++i) w.Step(1.0 / 60);
  EXPECT_EQ(w.time().frameCount, frameBefore + 20);
  EXPECT_FALSE(f.Done());
  EXPECT_FALSE(PM::GetRemoteParameterBool("ENABLE_REWARDS"));

  {
    // The flag changes under the same mutex the handler waits with. Otherwise the handler could
    // test it, miss the notification and sleep on.
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(kittest::StepUntil(w, [&] { return f.Done(); }));
  EXPECT_EQ(f.success, 1);
  EXPECT_TRUE(PM::GetRemoteParameterBool("ENABLE_REWARDS"));
  EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("refill_threshold", 0.7f), 0.4f);
}

TEST(FirebaseRemoteConfig, ServerDownOrBadStatusGivesTheFailEventAndDefaults) {
  // A port that was free a moment ago: nothing listens there, connections are refused.
  int closedPort = 0;
  {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which asks the system for any free one, and getsockname then tells which
    // it gave. The socket never listens and is closed before use.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    closedPort = ntohs(a.sin_port);
    ::close(fd);
  }
  LoopbackServer notFound([](const httplib::Request&, httplib::Response& res) { res.status = 404; });

  // Three ways to get no configuration: a refused connection, a 404 status and an https address on
  // the loopback. Each must give one fail event and leave the store not ready.
  for (const std::string& url : {"http://127.0.0.1:" + std::to_string(closedPort) + "/config.json",
                                 notFound.Url(), std::string("https://127.0.0.1/config.json")}) {
    Fixture f;
    engine::World w;
    f.Create();
    FirebaseRemoteConfig::SetSource(url);
    f.rc->FetchFirebaseRemoteConfig();
    ASSERT_TRUE(kittest::StepUntil(w, [&] { return f.Done(); })) << url;
    EXPECT_EQ(f.fail, 1) << url;
    EXPECT_FALSE(f.rc->FirebaseConfigReady());
    // The fallback is 0, so reading 0.7 proves that the packaged default is still in the store.
    EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("refill_threshold", 0.f), 0.7f) << url;
  }
}

TEST(FirebaseRemoteConfig, PackagedDefaultsMatchTheInCodeDefaults) {
  Fixture f;
  engine::World w;
  f.Create();
  // Each fallback in this test differs from the value expected, so a key missing from the packaged
  // file fails its check. For example, -1 would come back for refill_threshold instead of 0.7.
  EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("refill_threshold", -1), 0.7f);
  EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("upgrades_cost_multiplier", -1), 1.f);
  EXPECT_EQ(PM::GetRemoteParameterInt("levels_to_unlock_world_challenge", -1), 15);
  EXPECT_EQ(PM::GetRemoteParameterInt("records_to_unlock_challange_truck1", -1), 15);
  EXPECT_TRUE(PM::GetRemoteParameterBool("golden_frame_enabled", false));
  EXPECT_EQ(PM::GetRemoteParameterInt("golden_frame_1", -1), 2);
  EXPECT_EQ(PM::GetRemoteParameterInt("golden_frame_2", -1), 5);
  EXPECT_EQ(PM::GetRemoteParameterInt("golden_frame_3", -1), 9);
  EXPECT_EQ(PM::GetRemoteParameterInt("golden_frame_reward", -1), 5);
  EXPECT_TRUE(PM::GetRemoteParameterBool("GAME_GAMEPLAY_BANNER", false));
  EXPECT_FALSE(PM::GetRemoteParameterBool("GAME_ADDITIONAL_PARAMETERS", true));
  EXPECT_EQ(PM::GetRemoteParameterInt("rate_me_show_after_winnings_number", -1), 6);
  EXPECT_EQ(PM::GetRemoteParameterString("rate_me_android_show_till_version", "x"), "0.0.0");
  for (const char* key : {"ENABLE_REWARDS", "ENABLE_INTERESTITIALS", "ENABLE_BANNERS", "show_crosspromo"})
    EXPECT_FALSE(PM::GetRemoteParameterBool(key, true)) << key;
  EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("interstitial_firts_interval_seconds", -1), 0.f);
  EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("interstitial_freq_seconds", -1), 0.f);
  EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("BannerRefreshTime", -1), 30.f);
  EXPECT_EQ(PM::GetRemoteParameterInt("PlovoBannerInterval", -1), 0);
}

// Bodies no server should send; each fails the fetch and the values held stay.
std::vector<std::pair<std::string, std::string>> JunkBodies() {
  // The number 1e400 lies beyond the range of a double, whose largest value is about 1.8e308. The
  // nested brackets would exhaust the stack of a parser that recurses without a limit. The byte
  // 0xff cannot occur in UTF-8 at all. The long text has 300 * 1024 = 307200 characters, and the
  // last body ends in the middle of a string.
  return {
      {"number overflow", R"({"upgrades_cost_multiplier": 1e400})"},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
      {"deep nesting in a value", "{\"a\": " + std::string(5000, '[') + std::string(5000, ']') + "}"},
      {"not UTF-8", "\xff\xfe{\"a\": \"b\"}"},
      {"bad UTF-8 in a text", "{\"a\": \"\xff\"}"},
      {"larger than the cap", "{\"a\": \"" + std::string(300 * 1024, 'x') + "\"}"},
      {"truncated", R"({"ENABLE_REWARDS": "tr)"},
  };
}

TEST(FirebaseRemoteConfig, JunkFromAFileOrAServerFailsTheFetchAndKeepsTheValues) {
  kittest::TempDir dir;
  for (const auto& [name, body] : JunkBodies()) {
    testsupport::HostileServer server(body);
    // The same body goes through both ways of reading a source, so the file path cannot be more
    // lenient than the network path.
    for (const std::string& source : {dir.Write("junk.json", body), server.Url("/body")}) {
      Fixture f;
      engine::World w;
      f.Create();
      FirebaseRemoteConfig::SetSource(source);
      f.rc->FetchFirebaseRemoteConfig();
      ASSERT_TRUE(kittest::StepUntil(w, [&] { return f.Done(); })) << name;
      EXPECT_EQ(f.fail, 1) << name << " from " << source;
      // The overflow body names this very key, so a result of 1 shows that its number was not
      // taken over, and that the fallback 9 was not needed.
      EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("upgrades_cost_multiplier", 9), 1.f) << name;
    }
  }
}

// Unlike a top-level array, a nested value does not fail the fetch. An array, an object and a null
// are passed over one by one, and the plain value beside them is still applied.
TEST(FirebaseRemoteConfig, NestedValuesAreSkippedAndTheRestApplies) {
  kittest::TempDir dir;
  Fixture f;
  engine::World w;
  f.Create();
  FirebaseRemoteConfig::SetSource(
      dir.Write("mixed.json", R"({"a": [1, 2], "b": {"c": 1}, "d": null, "refill_threshold": 0.5})"));
  f.rc->FetchFirebaseRemoteConfig();
  ASSERT_TRUE(kittest::StepUntil(w, [&] { return f.Done(); }));
  EXPECT_EQ(f.success, 1);
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("a"), "");
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("b"), "");
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("refill_threshold"), "0.5");
}

TEST(FirebaseRemoteConfig, JunkDefaultsFileLeavesTheCallersDefaults) {
  kittest::TempDir dir;
  for (const auto& [name, body] : JunkBodies()) {
    Fixture f;
    engine::World w;
    // The path must be set before Create, because Create runs Initialize, which loads the
    // defaults.
    FirebaseRemoteConfig::SetDefaultsPath(dir.Write("defaults.json", body));
    f.Create();
    EXPECT_TRUE(f.rc->initialized()) << name;
    // With no usable defaults the caller's fallback comes back: 2 here where the packaged file
    // would give 1, and 7 below where it would give 2.
    EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("upgrades_cost_multiplier", 2), 2.f) << name;
    EXPECT_EQ(PM::GetRemoteParameterInt("golden_frame_1", 7), 7) << name;
  }
}

TEST(FirebaseRemoteConfig, HugeBombSlowAndHangingServersFailWithoutHoldingTheGame) {
  testsupport::HostileServer server;
  // These three must end in a fail event while the game is running, within the frames StepUntil
  // allows.
  for (const char* route : {"/huge", "/endless", "/bomb"}) {
    Fixture f;
    engine::World w;
    f.Create();
    FirebaseRemoteConfig::SetSource(server.Url(route));
    f.rc->FetchFirebaseRemoteConfig();
    ASSERT_TRUE(kittest::StepUntil(w, [&] { return f.Done(); })) << route;
    EXPECT_EQ(f.fail, 1) << route;
    EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("refill_threshold", 0), 0.7f) << route;
  }
  // A trickling or silent server is still sending when the game ends: ending does not wait for
  // it, and nothing is applied afterwards.
  for (const char* route : {"/slow", "/hang"}) {
    // The fixture lives outside the inner block, so its counters can still be read once the World
    // is gone.
    Fixture f;
    {
      engine::World w;
      f.Create();
      FirebaseRemoteConfig::SetSource(server.Url(route));
      f.rc->FetchFirebaseRemoteConfig();
      const int before = server.requests;
      // Waits until the server has the request, so that the game really ends in the middle of a
      // fetch.
      ASSERT_TRUE(kittest::StepUntil(w, [&] { return server.requests > before; })) << route;
      w.Step(1.0 / 60);
      w.Quit();
    }
    // Checked after the World has been destroyed. The server has not let go of its request yet, so
    // the shutdown cannot have waited for the answer.
    EXPECT_FALSE(server.released()) << route;
    EXPECT_FALSE(f.Done()) << route;
  }
}
// The shipped file that stands in for the server switches on what a live game has on, with
// every number inside the range its use allows.
TEST(FirebaseRemoteConfig, ShippedRemoteConfigurationTurnsTheOffersOn) {
  engine::World w;
  // Reads the file directly and at once, without a store object or a fetch. The World is needed
  // for its content folder.
  FirebaseRemoteConfig::FetchResult r =
      FirebaseRemoteConfig::ReadSource(w.contentDir() + "/config/remote_config.json");
  ASSERT_TRUE(r.ok) << r.error;
  for (const char* key : {"ENABLE_REWARDS", "ENABLE_INTERESTITIALS", "ENABLE_BANNERS", "show_crosspromo"})
    EXPECT_EQ(PM::ParseBool(r.values[key]), std::optional<bool>(true)) << key;
  for (const auto& [key, text] : r.values) {
    // A text that ParseBool accepts is a switch and has no range. The others must be accepted by
    // RemoteNumber under their own key.
    if (PM::ParseBool(text)) continue;
    EXPECT_TRUE(RemoteNumber::Number(key, text).has_value()) << key << " = " << text;
  }
}

}  // namespace

/*
 * Sends requests to a test server whose routes misbehave in different ways, and checks that the
 * client gives up with a fitting error. Most tests call the blocking HttpClient::Send directly.
 * The last one uses HttpService, which works in the background and hands answers over in
 * World::Step. Size caps and the deadline travel inside the request.
 */
#include "engine/platform/http_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/world.h"
#include "engine/platform/http_service.h"
#include "tests/support/hostile_server.h"

using namespace engine;
using testsupport::HostileServer;

namespace {

// Both caps are 256 KiB, one for the body as received and one for it unpacked, so a small packed
// body can still fail on the second.
HttpRequest Get(const std::string& url, double deadline = 5) {
  HttpRequest r;
  r.url = url;
  r.deadlineSeconds = deadline;
  r.maxBodyBytes = r.maxUnpackedBytes = 256 * 1024;
  return r;
}

TEST(HttpClient, AnswersWithinTheCapsArriveUnpacked) {
  const std::string body = R"({"ENABLE_REWARDS": "true"})";
  for (bool gzipped : {false, true}) {
    HostileServer server(body, gzipped);
    HttpResponse r = HttpClient::Send(Get(server.Url("/body")));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, body) << "gzipped " << gzipped;
  }
}

TEST(HttpClient, HostileAnswersFailWithinTheCapsAndTheDeadline) {
  HostileServer server;
  struct Case {
    const char* route;
    const char* error;
  } cases[] = {
      {"/huge", "larger than"},     // announced length far past the cap
      {"/endless", "larger than"},  // no length, keeps sending
      {"/bomb", "unpacked body larger than"},
      {"/slow", "within"},  // trickles past the deadline
      {"/hang", "within"},
  };
  for (const Case& c : cases) {
    // All routes get 0.3 s, so an oversized body has to be noticed before that; otherwise the
    // error would be the one for the deadline.
    HttpResponse r = HttpClient::Send(Get(server.Url(c.route), 0.3));
    EXPECT_FALSE(r.ok) << c.route;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.route << ": " << r.error;
    EXPECT_TRUE(r.body.empty()) << c.route;
  }
}

TEST(HttpClient, CancelEndsARequestInFlight) {
  HostileServer server;
  HttpCancel cancel;
  // Waits until the server has seen the request, so the cancel hits one in flight. The deadline of
  // 60 s is too far off to end it first.
  std::thread canceller([&] {
    while (server.requests == 0) std::this_thread::yield();
    cancel.Cancel();
  });
  HttpResponse r = HttpClient::Send(Get(server.Url("/hang"), 60), &cancel);
  canceller.join();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "cancelled");
  EXPECT_FALSE(server.released()) << "the answer came from the cancel, not the server";
  // A cancelled token stays cancelled: nothing more is sent with it.
  EXPECT_EQ(HttpClient::Send(Get(server.Url("/body")), &cancel).error, "cancelled");
}

TEST(HttpClient, BrokenCompressionAndBadUrlsFail) {
  std::string out, error;
  EXPECT_FALSE(HttpClient::Inflate("not gzip at all", 1024, &out, &error));
  const std::string packed = testsupport::Gzip(std::string(5000, 'a'));
  EXPECT_FALSE(HttpClient::Inflate(packed.substr(0, packed.size() / 2), 1 << 20, &out, &error))
      << "truncated";
  EXPECT_FALSE(HttpClient::Inflate(packed, 4999, &out, &error)) << "one byte over the cap";
  // The cap is inclusive: 5000 bytes pass a cap of 5000 and fail one of 4999.
  ASSERT_TRUE(HttpClient::Inflate(packed, 5000, &out, &error)) << error;
  EXPECT_EQ(out, std::string(5000, 'a'));
  for (const char* url : {"ftp://x/y", "http://", "http://host:123456/", "http://ho st/"})
    EXPECT_FALSE(HttpClient::Send(Get(url)).ok) << url;
}

TEST(HttpService, AnswersComeAtAFrameStartAndQuitCancelsWhatIsInFlight) {
  HostileServer server(R"({"a": 1})");
  World w;
  auto& http = w.Get<HttpService>();
  std::string got;
  bool hangAnswered = false;
  http.Send(Get(server.Url("/body")), [&](const HttpResponse& r) { got = r.body; });
  http.Send(Get(server.Url("/hang"), 60), [&](const HttpResponse&) { hangAnswered = true; });
  while (http.inFlight() > 1) std::this_thread::yield();
  // Only the hanging request can still be in flight, so the other answer is in, yet its callback
  // has to wait for the next Step.
  EXPECT_TRUE(got.empty()) << "handed over on the main thread only";
  w.Step(1.0 / 60);
  EXPECT_EQ(got, R"({"a": 1})");

  w.Quit();
  EXPECT_EQ(http.inFlight(), 0u);
  // A callback still queued after Quit would run in this frame.
  w.Step(1.0 / 60);
  EXPECT_FALSE(hangAnswered) << "a cancelled request reports nothing";
  EXPECT_FALSE(server.released());
}

}  // namespace

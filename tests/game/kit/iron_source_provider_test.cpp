/*
 * Runs the simulated ad network through loading, showing and closing ads, and compares the events
 * it raises with an expected list. Network starts a provider and logs its events, Sim sets short
 * delays, and the tests step 1/60 s frames past those delays. Videos end by a scripted outcome in
 * headless runs and by a countdown in interactive ones, so the timing differs between the two. A
 * Network must be created after its World, since the provider is a component of a game object.
 */
#include "game/kit/iron_source_provider.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "kit_test_support.h"

using namespace game;

namespace {

constexpr double kFrame = 1.0 / 60;

// A started network whose events are written into `log` as "event:placement".
struct Network {
  IronSourceProvider* p = nullptr;
  std::vector<std::string> log;
  // The handlers capture this, so a Network must not be copied or moved once built. They are added
  // after Initialize, which is early enough because the fills come in later frames.
  Network(IronSourceProvider::Settings s, bool autoInterstitials = true) {
    p = engine::GameObject::Create("IronSourceProvider")->AddComponent<IronSourceProvider>();
    p->Configure(std::move(s));
    p->Initialize("key", autoInterstitials);
    auto say = [this](const char* what) { return [this, what] { log.push_back(what); }; };
    auto sayAt = [this](const char* what) {
      return
          [this, what](const std::string& placement) { log.push_back(std::string(what) + ":" + placement); };
    };
    p->VideoDisplayEvent.Add(sayAt("display"));
    p->VideoSuccessEvent.Add(say("success"));
    p->VideoFailEvent.Add(sayAt("fail"));
    p->VideoCaneceledEvent.Add(say("cancel"));
    p->VideoClickEvent.Add(say("click"));
    p->VideoCachedSuccessfulEvent.Add(say("fill"));
    p->InterstitialDisplayEvent.Add(sayAt("i_display"));
    p->InterstitialClickedEvent.Add(say("i_click"));
    p->EndOfAdEvent.Add(say("i_close"));
    p->AdFailEvent.Add(say("i_fail"));
  }
};

// The log without the fills of the next loads.
std::vector<std::string> Shown(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (auto& e : log)
    if (e != "fill") out.push_back(e);
  return out;
}

void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Step(kFrame);
}

// Placements fill after 1 s, SLOW after 3 s, and the two listed ones not at all. The space after
// the comma checks that the list is trimmed. A video lasts 2 s.
IronSourceProvider::Settings Sim() {
  return IronSourceProvider::SettingsFrom({{"IronSource_fill_delay", "1"},
                                           {"IronSource_fill_delay_SLOW", "3"},
                                           {"IronSource_no_fill", "NEVER, ALSO_NEVER"},
                                           {"IronSource_video_seconds", "2"}});
}

TEST(IronSourceProvider, PlacementsFillAfterTheirDelay) {
  engine::World w;
  Network n(Sim());
  EXPECT_FALSE(n.p->IsVideoAvailable("REFILL"));
  // 65 frames are about 1.08 s, just past the general delay. With the 125 below the total is 190
  // frames or 3.17 s, past the delay of SLOW.
  Frames(w, 65);
  EXPECT_TRUE(n.p->IsVideoAvailable("REFILL"));
  EXPECT_FALSE(n.p->IsVideoAvailable("SLOW"));
  EXPECT_FALSE(n.p->IsVideoAvailable("NEVER"));
  EXPECT_FALSE(n.p->IsVideoAvailable("ALSO_NEVER"));
  EXPECT_TRUE(n.p->IsInterstitialReady("INTERSTITIAL_GAME_OVER"));
  Frames(w, 125);
  EXPECT_TRUE(n.p->IsVideoAvailable("SLOW"));
  // SLOW became available without a second "fill", because the event belongs to the load and not
  // to the placement. The interstitial leaves no entry since no handler here logs its loading.
  EXPECT_EQ(n.log, (std::vector<std::string>{"fill"})) << "one fill per load";

  IronSourceProvider off;  // never initialised: nothing fills
  EXPECT_FALSE(off.initialized());
}

TEST(IronSourceProvider, ScriptedOutcomesRaiseEventsInNetworkOrder) {
  struct Case {
    const char* answer;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases{
      {nullptr, {"display:REFILL", "success"}},
      {"success", {"display:REFILL", "success"}},
      {"cancel", {"display:REFILL", "cancel"}},
      {"fail", {"display:REFILL", "fail:REFILL"}},
  };
  for (const Case& c : cases) {
    engine::World w;
    Network n(Sim());
    Frames(w, 65);
    n.log.clear();
    n.p->ShowVideo("REFILL");
    EXPECT_TRUE(n.log.empty()) << "the ad opens on the next frame";
    w.Step(kFrame);
    EXPECT_TRUE(n.p->overlay().visible);
    EXPECT_FALSE(n.p->IsVideoAvailable("REFILL")) << "one ad on screen at a time";
    // The outcome is set while the ad is already on screen, so it has to be read when the ad ends
    // and not when it opens.
    if (c.answer) IronSourceProvider::SetScriptedOutcome(c.answer);
    // 61 frames are just over a second. A headless ad is over by then, although the video length
    // is set to 2 s.
    Frames(w, 61);
    EXPECT_EQ(Shown(n.log), c.log) << (c.answer ? c.answer : "default");
    EXPECT_FALSE(n.p->overlay().visible);
    // The next video loads after this one.
    Frames(w, 65);
    EXPECT_TRUE(n.p->IsVideoAvailable("REFILL"));
  }
}

TEST(IronSourceProvider, UnfilledShowsFailAtOnce) {
  engine::World w;
  Network n(Sim(), false);
  Frames(w, 65);
  n.p->ShowVideo("NEVER");
  n.p->ShowAdWithLocation("INTERSTITIAL_GAME_OVER");  // manual caching: nothing loaded yet
  // No frame was stepped after the two calls, so both failures were raised inside them. The "fill"
  // comes from the video load during the 65 frames before.
  EXPECT_EQ(n.log, (std::vector<std::string>{"fill", "fail:NEVER", "i_fail"}));

  n.p->StartCachingInterstitial();
  Frames(w, 65);
  ASSERT_TRUE(n.p->IsInterstitialReady("INTERSTITIAL_GAME_OVER"));
  n.log.clear();
  n.p->ShowAdWithLocation("INTERSTITIAL_GAME_OVER");
  w.Step(kFrame);
  n.p->Click();
  Frames(w, 61);
  EXPECT_EQ(n.log, (std::vector<std::string>{"i_display:INTERSTITIAL_GAME_OVER", "i_click", "i_close"}));
  EXPECT_FALSE(n.p->IsInterstitialReady("INTERSTITIAL_GAME_OVER")) << "manual caching does not reload";
}

TEST(IronSourceProvider, WindowOverlayCountsDownAndClosingEarlyCancels) {
  for (bool closeEarly : {true, false}) {
    engine::World w;
    IronSourceProvider::SetInteractive(true);
    Network n(Sim());
    Frames(w, 65);
    n.log.clear();
    n.p->ShowVideo("REFILL");
    Frames(w, 61);
    EXPECT_TRUE(n.p->overlay().visible) << "the window waits for the countdown, not the script";
    // After 61 frames about 1 s of the 2 s is left, and the tolerance of 0.05 covers the frame or
    // so spent on opening.
    EXPECT_NEAR(n.p->overlay().remaining, 1.0f, 0.05f);
    EXPECT_TRUE(n.p->overlay().closable());
    if (closeEarly) n.p->Close();
    // This brings the total to 126 frames or 2.1 s, so an ad left alone runs out its countdown and
    // succeeds.
    Frames(w, 65);
    EXPECT_EQ(Shown(n.log), (std::vector<std::string>{"display:REFILL", closeEarly ? "cancel" : "success"}));
  }
}

}  // namespace

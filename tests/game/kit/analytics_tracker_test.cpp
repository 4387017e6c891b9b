/*
 * Checks which analytics events the ad tracker sends, in what order and with which parameters, by
 * reading back the engine's list of sent events. Consent is switched on before tracking in the
 * tests that look at events. The display count and the once-only flag live in the world's
 * preferences, so tests seed or inspect them there, and a new tracker in the same world carries on
 * from them.
 */
#include "game/kit/analytics_tracker.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/platform/analytics.h"

using namespace game;

namespace {

std::vector<std::string> Names(engine::World& w) {
  std::vector<std::string> out;
  for (auto& e : w.Get<engine::Analytics>().sent()) out.push_back(e.name);
  return out;
}

// Odd displays are interstitials and even ones rewarded, so the milestones must count both kinds
// together. After 100 the next one is 200; 125 and 150 send nothing.
TEST(AnalyticsTracker, MilestonesAtFixedDisplayCountsInAnyMix) {
  engine::World w;
  engine::Analytics::SetConsent(true);
  AnalyticsTracker t;
  std::vector<int> milestonesAt;
  for (int i = 1; i <= 230; ++i) {
    // The number of events so far is also the index of the first event the next display sends.
    const std::size_t before = Names(w).size();
    t.TrackDisplay(i % 2 ? AdType::interstitial : AdType::rewarded, "P");
    auto names = Names(w);
    // Matches the prefix only. The milestone comes last, after the plain event and, for rewarded
    // ads, the video event.
    if (names.back().rfind("ads_", 0) == 0) {
      EXPECT_EQ(names.back(), "ads_" + std::to_string(i));
      milestonesAt.push_back(i);
    }
    EXPECT_EQ(names[before], "ad");
  }
  EXPECT_EQ(milestonesAt, (std::vector<int>{5, 10, 25, 50, 75, 100, 200}));
  EXPECT_EQ(w.prefs().GetInt(AnalyticsTracker::kDisplayedAdsCountKey, 0), 230);
}

TEST(AnalyticsTracker, RewardedMilestoneSendsThreeEventsAndBannersNothing) {
  engine::World w;
  engine::Analytics::SetConsent(true);
  // Starts at four so that the next counted display is the fifth, a milestone. The banner calls
  // must leave it at four.
  w.prefs().SetInt(AnalyticsTracker::kDisplayedAdsCountKey, 4);
  AnalyticsTracker t;
  t.TrackDisplay(AdType::banner, "B");
  t.TrackFill(AdType::banner);
  t.TrackAdFail(AdType::banner, "B");
  EXPECT_TRUE(Names(w).empty());
  EXPECT_EQ(w.prefs().GetInt(AnalyticsTracker::kDisplayedAdsCountKey, 0), 4);

  t.TrackDisplay(AdType::rewarded, "REFILL");
  EXPECT_EQ(Names(w), (std::vector<std::string>{"ad", "ad_video", "ads_5"}));
  // Held by reference, so the events tracked further down appear in it: 0 to 2 come from the
  // display, 3 from the fill and 4 from the failure.
  auto& sent = w.Get<engine::Analytics>().sent();
  EXPECT_EQ(engine::Analytics::ToJson(sent[0].parameters),
            (nlohmann::json{{"ad_type", "rewarded"}, {"ad_location", "REFILL"}}));
  EXPECT_EQ(engine::Analytics::ToJson(sent[1].parameters), (nlohmann::json{{"ad_location", "REFILL"}}));

  t.TrackFill(AdType::rewarded);
  t.TrackAdFail(AdType::rewarded, "GAME");
  EXPECT_EQ(engine::Analytics::ToJson(sent[3].parameters), (nlohmann::json{{"ad_type", "rewarded"}}));
  EXPECT_EQ(sent[4].name, "ad_fail");
  EXPECT_EQ(engine::Analytics::ToJson(sent[4].parameters),
            (nlohmann::json{{"ad_type", "rewarded"}, {"ad_location", "GAME"}}));
}

// The diagonal in inches decides. 600x960 at 160 dpi is 3.75 by 6 inches, about 7.08 across;
// 540x960 at 240 dpi is 2.25 by 4, about 4.59. With a density of zero there is no size to compute,
// and the answer is false.
TEST(AnalyticsTracker, TabletFromScreenSizeAndDensity) {
  struct Case {
    int w, h;
    float dpi;
    bool tablet;
  };
  const std::vector<Case> cases{
      {600, 960, 160, true},    // 7.08 in
      {540, 960, 240, false},   // 4.59 in
      {1920, 1080, 160, true},  // a desktop window
      {600, 960, 0, false},     // no density: counts as a phone
  };
  for (const Case& c : cases) {
    engine::World w;
    w.screen() = {c.w, c.h, c.dpi};
    EXPECT_EQ(AnalyticsTracker::_IsTablet(), c.tablet) << c.w << "x" << c.h << "@" << c.dpi;
  }
  EXPECT_NEAR(AnalyticsTracker::DiagonalInches(600, 960, 160, 160), 7.08, 0.005);
  EXPECT_NEAR(AnalyticsTracker::DiagonalInches(540, 960, 240, 240), 4.59, 0.005);
}

TEST(AnalyticsTracker, NoTabletOncePerInstallationAndNeverOnATablet) {
  {
    // The inner block ends this world before the second one is created, so the tablet case starts
    // without the stored flag.
    engine::World w;
    engine::Analytics::SetConsent(true);
    w.screen() = {540, 960, 240};
    // Two separate temporary trackers: the second can only know about the first through the stored
    // flag.
    AnalyticsTracker().TrackNoTablet();
    AnalyticsTracker().TrackNoTablet();
    EXPECT_EQ(Names(w), (std::vector<std::string>{"no_tablet"}));
    EXPECT_EQ(w.prefs().GetInt("event_no_tablet_tracked", 0), 1);
  }
  engine::World w;
  engine::Analytics::SetConsent(true);
  w.screen() = {600, 960, 160};
  AnalyticsTracker().TrackNoTablet();
  EXPECT_TRUE(Names(w).empty());
  // A tablet must not store the flag either, as if the event had been sent.
  EXPECT_FALSE(w.prefs().HasKey("event_no_tablet_tracked"));
}

}  // namespace

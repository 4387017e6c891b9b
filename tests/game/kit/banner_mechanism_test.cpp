/*
 * Exercises the banner slot that alternates between house banners and those of an ad network.
 * Remote overrides set the interval and refresh time, and each showing reads them again, so a test
 * can change them between two calls. The tests tell which source was used from the house plugin's
 * show count and the visibility of both sides, and step the world when a banner has to fill or a
 * refresh has to fall due.
 */
#include "game/kit/banner_mechanism.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/iron_source_provider.h"
#include "game/kit/plovo_plugin.h"

using namespace game;

namespace {

// A banner slot with a started network whose banners fill at once; remote values as given
// (nullptr: absent).
struct Slot {
  BannerMechanism* banner = nullptr;
  IronSourceProvider* network = nullptr;
  Slot(const char* interval, const char* refresh) {
    // The config component is created before any override is set, and the overrides are in place
    // before the banner slot exists.
    engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
    if (interval) FirebaseRemoteConfig::SetOverride("PlovoBannerInterval", interval);
    if (refresh) FirebaseRemoteConfig::SetOverride("BannerRefreshTime", refresh);
    network = engine::GameObject::Create("IronSourceProvider")->AddComponent<IronSourceProvider>();
    IronSourceProvider::Settings s;
    s.bannerFillDelay = 0;
    network->Configure(s);
    // The network is started before the slot receives it, so the first showing can already request
    // a banner.
    network->Initialize("key", true);
    banner = engine::GameObject::Create("BannerMechanism")->AddComponent<BannerMechanism>();
    banner->Initialize("com.test.app");
    banner->ironsourceProvider = network;
  }
};

// Which banner each of seven showings was: 'h' house, 'n' network.
std::string Rotation(engine::World& w, Slot& slot) {
  std::string out;
  for (int i = 0; i < 7; ++i) {
    // The house counter is sampled before each showing; only a house banner raises it, so
    // comparing afterwards identifies the source.
    const int house = PlovoPlugin::getInstance().bannerShowCount();
    slot.banner->ShowBanner();
    // With a fill delay of zero, one step is enough for the network banner to appear.
    w.Step(1.0 / 60);
    const bool wasHouse = PlovoPlugin::getInstance().bannerShowCount() > house;
    out += wasHouse ? 'h' : 'n';
    // Exactly one side may be visible, so each showing must also take down the other side's
    // banner.
    EXPECT_EQ(PlovoPlugin::getInstance().bannerVisible(), wasHouse);
    EXPECT_EQ(slot.network->bannerVisible(), !wasHouse);
  }
  return out;
}

// A showing is a house banner when the interval is positive and the count so far divides by it.
// Interval 3 hits counts 0, 3 and 6, giving hnnhnnh. A negative interval is stored as it is but
// yields network banners only; absent or unreadable text becomes 0 with the same effect.
TEST(BannerMechanism, RotationByInterval) {
  struct Case {
    const char* interval;
    std::string rotation;
    int storedInterval;
  };
  const std::vector<Case> cases{{"3", "hnnhnnh", 3},
                                {nullptr, "nnnnnnn", 0},
                                {"-2", "nnnnnnn", -2},
                                {"1", "hhhhhhh", 1},
                                {"x", "nnnnnnn", 0}};
  for (const Case& c : cases) {
    engine::World w;
    Slot slot(c.interval, nullptr);
    EXPECT_EQ(Rotation(w, slot), c.rotation) << (c.interval ? c.interval : "absent");
    EXPECT_EQ(slot.banner->interval, c.storedInterval);
    EXPECT_EQ(slot.banner->count, 7);
  }
}

TEST(BannerMechanism, WithoutANetworkOnlyHouseShowingsCount) {
  engine::World w;
  Slot slot("2", nullptr);
  slot.banner->ironsourceProvider.reset();
  for (int i = 0; i < 4; ++i) slot.banner->ShowBanner();
  // The count rises only when something was shown. It reaches 1 with the house banner, 1 % 2 then
  // asks for the missing network, and the remaining three calls stay at 1.
  EXPECT_EQ(slot.banner->count, 1);  // 0 % 2 house; the rest had nothing to show
  EXPECT_EQ(PlovoPlugin::getInstance().bannerShowCount(), 1);
  EXPECT_EQ(PlovoPlugin::getInstance().appId(), "com.test.app");
}

TEST(BannerMechanism, RefreshTimeDefaultsAndFallbacks) {
  struct Case {
    const char* refresh;
    float expected;
  };
  // The same number rules as every other remote value: white space and a plus sign read, while
  // "nan", "inf" and negative times do not (a negative time would reload every frame).
  for (Case c : {Case{"0", 30}, Case{nullptr, 30}, Case{"12.5", 12.5f}, Case{"soon", 30}, Case{" 20", 20},
                 Case{"+15", 15}, Case{"-1", 30}, Case{"nan", 30}, Case{"inf", 30}, Case{"1e9", 30}}) {
    engine::World w;
    Slot slot("3", c.refresh);
    slot.banner->ShowBanner();
    EXPECT_FLOAT_EQ(slot.banner->refreshTimer, c.expected) << (c.refresh ? c.refresh : "absent");
    EXPECT_TRUE(slot.banner->timerRunning);
  }
  // An unparsable value keeps the previous one.
  engine::World w;
  // One slot is reused here on purpose: a fresh one would fall back to 30, which could not be told
  // from keeping 12.
  Slot slot("3", "12");
  slot.banner->ShowBanner();
  for (const char* bad : {"later", "-1", "nan"}) {
    FirebaseRemoteConfig::SetOverride("BannerRefreshTime", bad);
    slot.banner->ShowBanner();
    EXPECT_FLOAT_EQ(slot.banner->refreshTimer, 12) << bad;
  }
  // Intervals read like the other readers' integers.
  struct IntervalCase {
    const char* text;
    int expected;
  };
  // Unlike the refresh time, a bad interval does not keep the previous value: "+-1" is read right
  // after -2 and must give 0.
  for (IntervalCase c : {IntervalCase{" 3", 3}, IntervalCase{"+2", 2}, IntervalCase{"-2", -2},
                         IntervalCase{"+-1", 0}, IntervalCase{"2.5", 0}}) {
    FirebaseRemoteConfig::SetOverride("PlovoBannerInterval", c.text);
    slot.banner->ShowBanner();
    EXPECT_EQ(slot.banner->interval, c.expected) << c.text;
  }
}

TEST(BannerMechanism, RefreshReplacesTheBannerUnlessTheIntervalIsZero) {
  struct Case {
    const char* interval;
    int showingsAfter65s;
  };
  // 10 s refresh: replaced at 10, 20, ... 60 s after the first showing.
  for (Case c : {Case{"-2", 7}, Case{"3", 7}, Case{nullptr, 1}}) {
    engine::World w;
    Slot slot(c.interval, "10");
    slot.banner->ShowBanner();
    for (int i = 0; i < 65 * 60; ++i) w.Step(1.0 / 60);
    EXPECT_EQ(slot.banner->count, c.showingsAfter65s) << (c.interval ? c.interval : "absent");
    EXPECT_TRUE(slot.banner->timerRunning);
  }
}

// Hiding does not abort the request. The banner arrives after one second and stays cached, but
// must not come up on a screen that has already dismissed it.
TEST(BannerMechanism, HideWhileLoadingCancelsTheLoadedBanner) {
  engine::World w;
  Slot slot(nullptr, nullptr);
  IronSourceProvider::Settings s;
  s.bannerFillDelay = 1;
  // Configured again after the slot has started the network, so the one-second delay applies to
  // the request made below.
  slot.network->Configure(s);
  slot.banner->ShowBanner();
  EXPECT_TRUE(slot.network->isBannerCaching);
  slot.banner->HideBanner();
  EXPECT_FALSE(slot.network->bannerShowed);
  // 90 frames are 1.5 seconds, past the one-second fill.
  for (int i = 0; i < 90; ++i) w.Step(1.0 / 60);
  EXPECT_TRUE(slot.network->isBannerCached);
  EXPECT_FALSE(slot.network->bannerVisible());
  EXPECT_FALSE(slot.banner->timerRunning);
}

}  // namespace

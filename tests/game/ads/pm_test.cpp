/*
 * Tests the PM component from its remote settings up to real ad outcomes. The first group feeds
 * text into the remote configuration and checks what the typed readers return. The next runs PM
 * without the ad kit, where video requests are refused and the notice limit, interstitial pacing
 * and banner refresh can be timed by counting frames. The last group starts the kit through KitRun
 * and follows videos and interstitials to their end. PM keeps much of its state in the static
 * PM::shared, so tests set or read that directly, and each creates its World before touching PM.
 */
#include "game/ads/pm.h"

#include <gtest/gtest.h>

#include "../kit/kit_test_support.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/iron_source_provider.h"
#include "game/kit/kit_platform.h"
#include "game/kit/kordex.h"

using namespace game;

namespace {

constexpr double kFrame = 1.0 / 60;

void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Step(kFrame);
}

// A remote configuration store without the kit, for the readers and the pacing.
FirebaseRemoteConfig* RemoteStore() {
  return engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
}

// The main scene's PM on its own.
void LoadPmScene() {
  engine::SceneManager::RegisterScene(
      "PmTest", {{"objects", nlohmann::json::array({{{"name", "PM"}, {"components", {{{"type", "PM"}}}}}})}});
  engine::SceneManager::LoadScene("PmTest");
}

TEST(PMRemoteReaders, ParseExactlyAndFallBackToTheDefault) {
  engine::World w;
  RemoteStore();
  struct BoolCase {
    const char* text;  // nullptr: absent
    bool def, expected;
  };
  // The paired rows for "1" show the rule: text that is neither true nor false gives back whatever
  // default was passed. Case and surrounding blanks do not matter.
  const std::vector<BoolCase> bools{
      {"true", false, true},  {"TRUE", false, true}, {" True\t", false, true}, {"false", true, false},
      {"FaLsE", true, false}, {"1", false, false},   {"1", true, true},        {"0", true, true},
      {"yes", false, false},  {"", true, true},      {nullptr, true, true},    {"true!", false, false},
  };
  for (const BoolCase& c : bools) {
    // An absent value is stood for by an empty override, which the readers treat as not set.
    if (c.text)
      FirebaseRemoteConfig::SetOverride("B", c.text);
    else
      FirebaseRemoteConfig::SetOverride("B", "");
    EXPECT_EQ(PM::GetRemoteParameterBool("B", c.def), c.expected)
        << (c.text ? c.text : "absent") << " def " << c.def;
  }
  FirebaseRemoteConfig::SetOverride("B", "1");
  // Called without a default, the reader falls back to false.
  EXPECT_FALSE(PM::GetRemoteParameterBool("B"));

  struct FloatCase {
    const char* text;
    float expected;
  };
  // Blanks around the number are dropped, and a plus sign and an exponent are accepted. A decimal
  // comma is not, so "0,5" gives the default 9 and not 0.
  for (FloatCase c :
       {FloatCase{"0.5", 0.5f}, FloatCase{" 2 ", 2.f}, FloatCase{"-1.25", -1.25f}, FloatCase{"+3", 3.f},
        FloatCase{"1e2", 100.f}, FloatCase{"0,5", 9.f}, FloatCase{"abc", 9.f}, FloatCase{"", 9.f}}) {
    FirebaseRemoteConfig::SetOverride("F", c.text);
    EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("F", 9.f), c.expected) << c.text;
  }

  struct IntCase {
    const char* text;
    int expected;
  };
  // 2147483648 is one more than an int holds and gives the default, while the smallest int is
  // still accepted. That value is written as -2147483647 - 1 because 2147483648 on its own is no
  // int literal.
  for (IntCase c : {IntCase{"15", 15}, IntCase{"+3", 3}, IntCase{"-2", -2}, IntCase{" 7 ", 7},
                    IntCase{"1.5", 9}, IntCase{"2147483648", 9}, IntCase{"-2147483648", -2147483647 - 1},
                    IntCase{"", 9}, IntCase{"++1", 9}}) {
    FirebaseRemoteConfig::SetOverride("I", c.text);
    EXPECT_EQ(PM::GetRemoteParameterInt("I", 9), c.expected) << c.text;
  }

  FirebaseRemoteConfig::SetOverride("S", "");
  EXPECT_EQ(PM::GetRemoteParameterString("S", "def"), "def");
  FirebaseRemoteConfig::SetOverride("S", " 1.2.3");
  // Strings are handed over as they are, with the leading blank; only an empty one gives the
  // default.
  EXPECT_EQ(PM::GetRemoteParameterString("S", "def"), " 1.2.3");

  FirebaseRemoteConfig::SetOverride("upgrades_cost_multiplier", "1.5");
  EXPECT_FLOAT_EQ(PM::CostFactor(), 1.5f);
  // CostFactor also stores what it read, so code that uses the shared field sees the same factor.
  EXPECT_FLOAT_EQ(PM::shared.upgradesCostFactor, 1.5f);
}

TEST(PMRemoteReaders, NumbersFollowOneGrammarAndTheRangeOfTheirUse) {
  engine::World w;
  RemoteStore();
  // Not numbers for any key, whichever reader asks.
  for (const char* text : {"nan", "NaN", "inf", "-inf", "infinity", "+-1", "-+1", "--1", "0x10", "1e400",
                           "1e", ".", "+", "1 2", "1.5.2"}) {
    FirebaseRemoteConfig::SetOverride("F", text);
    EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("F", 9.f), 9.f) << text;
    FirebaseRemoteConfig::SetOverride("I", text);
    EXPECT_EQ(PM::GetRemoteParameterInt("I", 9), 9) << text;
  }
  // A number a float cannot hold is no float.
  FirebaseRemoteConfig::SetOverride("F", "1e300");
  EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("F", 9.f), 9.f);

  // Numbers outside what their use allows keep the default.
  struct RangeCase {
    const char* key;
    const char* text;
    float expected;
  };
  // The limits depend on the key. 1e30 is a valid float and still no valid cost multiplier, and
  // 1.5 would pass as a plain number but not as a refill threshold.
  for (RangeCase c :
       {RangeCase{"upgrades_cost_multiplier", "-1", 1}, RangeCase{"upgrades_cost_multiplier", "0", 1},
        RangeCase{"upgrades_cost_multiplier", "1e30", 1}, RangeCase{"upgrades_cost_multiplier", "2.5", 2.5f},
        RangeCase{"refill_threshold", "1.5", 0.7f}, RangeCase{"refill_threshold", "-0.1", 0.7f},
        RangeCase{"refill_threshold", "0.9", 0.9f}, RangeCase{"interstitial_freq_seconds", "-5", 0},
        RangeCase{"interstitial_freq_seconds", "60", 60}}) {
    FirebaseRemoteConfig::SetOverride(c.key, c.text);
    // A rejected row expects this default, so it must match the expected column for the same key.
    const float def = std::string(c.key) == "refill_threshold"           ? 0.7f
                      : std::string(c.key) == "upgrades_cost_multiplier" ? 1.f
                                                                         : 0.f;
    EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat(c.key, def), c.expected) << c.key << " = " << c.text;
  }
  // All three parse as ints, so it is the range allowed for this key that turns them down.
  for (const char* text : {"2147483647", "-1", "100001"}) {
    FirebaseRemoteConfig::SetOverride("golden_frame_1", text);
    EXPECT_EQ(PM::GetRemoteParameterInt("golden_frame_1", 2), 2) << text;
  }
  FirebaseRemoteConfig::SetOverride("golden_frame_1", " +4 ");
  EXPECT_EQ(PM::GetRemoteParameterInt("golden_frame_1", 2), 4);
  FirebaseRemoteConfig::SetOverride("upgrades_cost_multiplier", "-1");
  EXPECT_FLOAT_EQ(PM::CostFactor(), 1.f) << "a negative price factor would pay the player for buying";
}

// The overrides are set, yet no store object exists in this world, so they must have no effect.
TEST(PMRemoteReaders, WithoutAStoreObjectEveryReaderGivesItsDefault) {
  engine::World w;
  FirebaseRemoteConfig::SetOverride("I", "5");
  FirebaseRemoteConfig::SetOverride("upgrades_cost_multiplier", "2");
  EXPECT_EQ(PM::GetRemoteParameterInt("I", 9), 9);
  EXPECT_FLOAT_EQ(PM::CostFactor(), 1.f);
  EXPECT_TRUE(PM::GetRemoteParameterBool("golden_frame_enabled", true));
}

TEST(PM, PlacementNames) {
  // Values outside the enum, here 9 and -1, take the same name as NONE instead of failing. The
  // fifth row maps an enumerator with a doubled GAME to a placement name without the doubling.
  const std::vector<std::pair<VIDEO, std::string>> cases{
      {VIDEO::ENGINE, "UPGRADE_POWERUP_ENGINE"},
      {VIDEO::FUEL, "UPGRADE_POWERUP_FUEL"},
      {VIDEO::MORECOINS, "UPGRADE_POWERUP_MORECOINS"},
      {VIDEO::GAME_OVER_WIN_COINSx3, "GAME_OVER_WIN_COINSx3"},
      {VIDEO::GAME_GAME_OVER_LOSE_COINSx3, "GAME_OVER_LOSE_COINSx3"},
      {VIDEO::OPEN_WORLD_UNLOCK_LEVEL, "OPEN_WORLD_UNLOCK_LEVEL"},
      {VIDEO::REFILL, "REFILL"},
      {VIDEO::GOLDEN_FRAME, "GOLDEN_FRAME"},
      {VIDEO::NONE, "GAME"},
      {static_cast<VIDEO>(9), "GAME"},
      {static_cast<VIDEO>(-1), "GAME"},
  };
  for (auto& [type, name] : cases) EXPECT_EQ(PM::VideoVariants(type), name) << static_cast<int>(type);
  // Fixes the number behind NONE; the 9 in the table above is the first value past it.
  EXPECT_EQ(static_cast<int>(VIDEO::NONE), 8);
}

TEST(PM, RefusedRequestsSetTheVariantAndShowTheNoticeAtMostTwiceASecond) {
  // Declared before the world so that it outlives everything that may still call the popup
  // callback.
  int notices = 0;
  engine::World w;
  PM::shared.showNoVideoPopup = [&] { ++notices; };
  LoadPmScene();
  Frames(w, 60);
  PM* pm = PM::Ins();
  ASSERT_NE(pm, nullptr);

  // No kit runs in this test, so each video request is refused.
  EXPECT_FALSE(pm->TryShowVideo(VIDEO::FUEL));
  EXPECT_EQ(PM::shared.CurrentVideoVariant, VIDEO::FUEL);
  EXPECT_EQ(notices, 1);
  Frames(w, 15);  // 0.25 s
  EXPECT_FALSE(pm->TryShowVideo(static_cast<VIDEO>(42)));
  // The variant is stored before the refusal and without a range check, so even 42 is kept.
  EXPECT_EQ(static_cast<int>(PM::shared.CurrentVideoVariant), 42);
  EXPECT_EQ(notices, 1);
  // 15 + 20 frames are 0.583 s since the first notice, past the half second in which a new one is
  // held back.
  Frames(w, 20);  // 0.58 s after the first
  pm->TryShowVideo(VIDEO::REFILL);
  EXPECT_EQ(notices, 2);

  // The notice moment is in level time and survives a reload, where level time restarts.
  Frames(w, 3 * 60);
  pm->TryShowVideo(VIDEO::REFILL);
  EXPECT_EQ(notices, 3);
  // By now the level time is about 4.6 s, so this moment lies beyond 3.5.
  const float suppressedUntil = pm->toastDelay;
  EXPECT_GT(suppressedUntil, 3.5f);
  LoadPmScene();
  // After the reload the level time is near zero while the stored moment is not, so notices stay
  // off until the new level has run that long.
  Frames(w, 2);
  EXPECT_EQ(PM::Ins(), pm) << "the first manager lives on";
  // The reloaded scene brings a second PM; after one more frame just the first is left.
  Frames(w, 1);
  EXPECT_EQ(w.FindObjectsOfType<PM>().size(), 1u);
  EXPECT_LT(engine::Time::timeSinceLevelLoad(), 0.1f);
  pm->TryShowVideo(VIDEO::REFILL);
  EXPECT_EQ(notices, 3);
  while (engine::Time::timeSinceLevelLoad() <= suppressedUntil) w.Step(kFrame);
  pm->TryShowVideo(VIDEO::REFILL);
  EXPECT_EQ(notices, 4);
}

TEST(PM, InterstitialPacingFirstEverFromProcessStartLaterFromTheLastRequest) {
  struct Case {
    bool usedBefore;
    float sinceStart, sinceLast;
    const char* first;  // "interstitial_firts_interval_seconds", nullptr: absent
    const char* freq;   // "interstitial_freq_seconds"
    const char* enabled;
    bool asks;
  };
  // In the first two rows the other clock would give the opposite answer. With 10 s since the
  // start against 20, the request is refused although 99 s have passed since the last one; with 25
  // s it goes through despite 0 against 99. Rows three and four do the same for later requests.
  const std::vector<Case> cases{
      {false, 10, 99, "20", "0", "true", false},  // first ever: measured from process start
      {false, 25, 0, "20", "99", "true", true},
      {true, 99, 10, "0", "20", "true", false},  // later: from the last request
      {true, 0, 25, "99", "20", "true", true},
      {true, 0, 0, "99", nullptr, "true", true},  // no frequency: every eligible collect
      {false, 0, 0, nullptr, nullptr, "true", true},
      {false, 99, 99, "0", "0", "1", false},  // "1" does not switch interstitials on
  };
  for (const Case& c : cases) {
    // A new world for every row, so a preference written by one case cannot reach the next.
    engine::World w;
    RemoteStore();
    PM* pm = engine::GameObject::Create("PM")->AddComponent<PM>();
    // The 1 marks an earlier interstitial and differs from the 5 that a request writes, so the
    // check below can tell them apart.
    if (c.usedBefore) w.prefs().SetInt(PM::kFirstInterKey, 1);
    if (c.first) FirebaseRemoteConfig::SetOverride("interstitial_firts_interval_seconds", c.first);
    if (c.freq) FirebaseRemoteConfig::SetOverride("interstitial_freq_seconds", c.freq);
    FirebaseRemoteConfig::SetOverride("ENABLE_INTERESTITIALS", c.enabled);
    // No frame runs after this, so both clocks still hold these values when the request is made.
    PM::shared.InterstitialFirstInterval = c.sinceStart;
    PM::shared.InterstitialInterval = c.sinceLast;
    pm->TryShowInterstitial();
    // A request zeroes the clock and writes 5. The clock alone would not do, because some rows
    // start it at 0.
    const bool asked = PM::shared.InterstitialInterval == 0 && w.prefs().GetInt(PM::kFirstInterKey, 0) == 5;
    EXPECT_EQ(asked, c.asks) << c.usedBefore << " " << c.sinceStart << " " << c.sinceLast;
  }
}

TEST(PM, BannerSwitchAndPeriodicRefresh) {
  std::vector<bool> states;
  engine::World w;
  // Subscribed before the scene loads, so that no early announcement is missed.
  PM::OnBannerState.Add([&](bool s) { states.push_back(s); });
  RemoteStore();
  FirebaseRemoteConfig::SetOverride("ENABLE_BANNERS", "1");
  LoadPmScene();
  Frames(w, 50);
  EXPECT_TRUE(states.empty());
  Frames(w, 20);  // 1.17 s: the first refresh
  // The setting "1" does not count as true, so the first refresh reports the banner as off.
  EXPECT_EQ(states, (std::vector<bool>{false}));
  FirebaseRemoteConfig::SetOverride("ENABLE_BANNERS", " true ");
  FirebaseRemoteConfig::SetOverride("upgrades_cost_multiplier", "2");
  // Refreshes come 5 s apart. This span holds one, which picks up both the new banner setting and
  // the new cost factor.
  Frames(w, 5 * 60);  // 6.17 s
  EXPECT_EQ(states, (std::vector<bool>{false, true}));
  EXPECT_FLOAT_EQ(PM::shared.upgradesCostFactor, 2.f);
  Frames(w, 5 * 60);
  // Nothing changed since the last refresh, yet the state is announced again. Listeners must cope
  // with repeats.
  EXPECT_EQ(states.size(), 3u);
  // Both pacing clocks follow game time.
  EXPECT_NEAR(PM::shared.InterstitialFirstInterval, 370 / 60.0 + 5, 0.05);
  EXPECT_NEAR(PM::shared.InterstitialInterval, PM::shared.InterstitialFirstInterval, 1e-3);
}

// With the kit running: rewarded videos, their outcomes and the audio pause.
struct KitRun {
  kittest::TempDir dir;
  std::vector<std::pair<std::string, VIDEO>> events;
  explicit KitRun(engine::World& w) {
    // The configuration, the consent and the subscriptions have to be ready before the scene
    // starts PM.
    kittest::UseConfig(dir, kittest::BaseConfig());
    kittest::StoreConsent(w, true);
    FirebaseRemoteConfig::SetOverride("ENABLE_REWARDS", "true");
    PM::VideoWillShow.Add([this](VIDEO v) { events.push_back({"will_show", v}); });
    PM::VideoWatched.Add([this](VIDEO v) { events.push_back({"watched", v}); });
    PM::VideoFail.Add([this](VIDEO v) { events.push_back({"fail", v}); });
    LoadPmScene();
    Frames(w, 60);  // the network has filled (0.5 s)
  }
};

TEST(PMWithKit, OutcomesCarryTheLatestRequestAndPauseAudioWhileOnScreen) {
  struct Case {
    const char* answer;  // nullptr: the default answer
    std::string event;
    bool watched;
  };
  // Failing and cancelling lead to the same event, and no scripted answer counts as a full view.
  for (Case c : {Case{nullptr, "watched", true}, Case{"success", "watched", true},
                 Case{"fail", "fail", false}, Case{"cancel", "fail", false}}) {
    engine::World w;
    KitRun run(w);
    kittest::TraceLog trace;
    PM* pm = PM::Ins();
    ASSERT_TRUE(PM::IsRefillVideo());
    // Paused beforehand, so a manager that simply switched audio back on after the ad would fail
    // the check further down.
    KitPlatform::SetAudioPaused(true);  // the player had paused audio before the ad
    ASSERT_TRUE(pm->TryShowVideo(VIDEO::REFILL));
    // Set after the request was accepted. Left alone, the clock would climb to about 31.2 by the
    // end, so a value below 30 proves that it was restarted.
    PM::shared.InterstitialInterval = 30;
    w.Step(kFrame);
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0], std::make_pair(std::string("will_show"), VIDEO::REFILL));
    EXPECT_TRUE(KitPlatform::AudioPaused());
    KitPlatform::SetAudioPaused(true);

    // A request refused while the ad is on screen still becomes the outcome's placement.
    EXPECT_FALSE(pm->TryShowVideo(VIDEO::ENGINE));
    if (c.answer) IronSourceProvider::SetScriptedOutcome(c.answer);
    // 70 frames are about 1.17 s, long enough for the ad to finish and report.
    Frames(w, 70);
    ASSERT_EQ(run.events.size(), 2u) << (c.answer ? c.answer : "default");
    EXPECT_EQ(run.events[1], std::make_pair(c.event, VIDEO::ENGINE));
    EXPECT_TRUE(KitPlatform::AudioPaused()) << "restored to the value stored at display";
    EXPECT_EQ(PM::shared.isVideoWatched, c.watched);
    EXPECT_EQ(PM::shared.InterstitialInterval < 30, c.watched)
        << "a full video restarts the interstitial clock";
    // One display shows that the refused request put no second ad on screen.
    EXPECT_EQ(trace.Count("ad", "event", "display"), 1);
    auto& sent = w.Get<engine::Analytics>().sent();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](auto& e) { return e.name == "ad_video"; }));
  }
}

TEST(PMWithKit, RewardsOffOrNoFillRefuses) {
  for (const char* rewards : {"false", "1"}) {
    int notices = 0;
    engine::World w;
    PM::shared.showNoVideoPopup = [&] { ++notices; };
    KitRun run(w);
    // This must follow KitRun, whose constructor switches rewards on. Neither "false" nor "1"
    // leaves them on.
    FirebaseRemoteConfig::SetOverride("ENABLE_REWARDS", rewards);
    EXPECT_FALSE(PM::IsRefillVideo());
    EXPECT_FALSE(PM::Ins()->TryShowVideo(VIDEO::REFILL));
    Frames(w, 120);
    // A refused request sends no event at all, not even a failure; the notice is its one visible
    // result.
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(notices, 1);
  }
}

TEST(PMWithKit, InterstitialPausesAudioUntilItCloses) {
  engine::World w;
  KitRun run(w);
  FirebaseRemoteConfig::SetOverride("ENABLE_INTERESTITIALS", "true");
  int closes = 0;
  Kordex::InterstitialCloseEvent.Add([&] { ++closes; });
  PM::Ins()->TryShowInterstitial();
  w.Step(kFrame);
  // Audio is already paused one frame after the request.
  EXPECT_TRUE(KitPlatform::AudioPaused());
  Frames(w, 70);
  EXPECT_EQ(closes, 1);
  // Audio was running before this ad, so closing it must leave audio running again.
  EXPECT_FALSE(KitPlatform::AudioPaused());
  EXPECT_EQ(w.prefs().GetInt(PM::kFirstInterKey, 0), 5);
}

}  // namespace

/*
 * Checks the order in which the kit starts its services, and what holds the ad network back: an
 * open consent question, a deep-link wait or the first remote fetch. StartKordex does part of the
 * work inside the call, while the ad network starts at the end of a frame, so the tests look at
 * the state both before and after a Step. The order is taken from the kit's trace lines. Later
 * tests cover the return from the background, the service registry, a destroyed kit and broken
 * configuration files.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/kit/banner_mechanism.h"
#include "game/kit/consent_manager.h"
#include "game/kit/facebook_provider.h"
#include "game/kit/firebase_in_app_messaging_service.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/i_firebase_messaging_service.h"
#include "game/kit/iron_source_provider.h"
#include "game/kit/kordex.h"
#include "game/kit/kordex_version.h"
#include "game/kit/tenjin_provider.h"
#include "kit_test_support.h"

using namespace game;
using kittest::IndexOf;

namespace {

constexpr double kFrame = 1.0 / 60;

TEST(KordexStartup, ConsentSettledEarlierRunsConsentReadyInsideStartBeforeTheSocialSdk) {
  kittest::TempDir dir;
  engine::World w;
  kittest::TraceLog trace;  // after the World: a new World clears the trace sink
  kittest::UseConfig(dir, kittest::BaseConfig());
  kittest::StoreConsent(w, true);
  w.prefs().SetInt(Kordex::kFirstSessionKey, 0);

  Kordex::StartKordex();
  // Taken before any Step, so the steps compared here all ran inside StartKordex.
  auto steps = trace.KitSteps();
  // IndexOf gives -1 for a step that never ran, and -1 would pass the "less than" check that
  // follows. This line rules that out for consent_ready.
  ASSERT_GE(IndexOf(steps, "consent_ready"), 0);
  EXPECT_LT(IndexOf(steps, "consent_ready"), IndexOf(steps, "facebook"));
  EXPECT_LT(IndexOf(steps, "tenjin"), IndexOf(steps, "facebook"));
  EXPECT_NE(BannerMechanism::Instance(), nullptr);
  // The ad network waits for the end of the frame.
  EXPECT_FALSE(Kordex::InitializationComplete());
  EXPECT_EQ(Kordex::Instance()->ironSource.get(), nullptr);
  EXPECT_FALSE(Kordex::IsRewardedReady("REFILL"));

  w.Step(kFrame);
  EXPECT_TRUE(Kordex::InitializationComplete());
  ASSERT_NE(Kordex::Instance()->ironSource.get(), nullptr);
  EXPECT_TRUE(Kordex::Instance()->ironSource->consent);
  // The banner mechanism existed before the ad network did, so the provider must have been handed
  // to it afterwards, and it must be the same object.
  EXPECT_EQ(BannerMechanism::Instance()->ironsourceProvider.get(), Kordex::Instance()->ironSource.get());
  EXPECT_TRUE(engine::Analytics::consent());
  EXPECT_EQ(KordexVersion::Version, "1.9.0");

  // Only one kit per process.
  Kordex* k = Kordex::Instance();
  Kordex::StartKordex();
  EXPECT_EQ(Kordex::Instance(), k);
  EXPECT_EQ(w.FindObjectsOfType<Kordex>().size(), 1u);
}

TEST(KordexStartup, UnsettledConsentHoldsTheServicesUntilTheAnswer) {
  kittest::TempDir dir;
  engine::World w;
  kittest::TraceLog trace;  // after the World: a new World clears the trace sink
  kittest::UseConfig(dir, kittest::BaseConfig());
  w.prefs().SetInt(Kordex::kFirstSessionKey, 0);

  Kordex::StartKordex();
  ConsentManager* cm = ConsentManager::Instance();
  ASSERT_NE(cm, nullptr);
  EXPECT_TRUE(cm->dialog().open);
  EXPECT_FALSE(cm->ConsentsReady());
  // Half a second without an answer: the wait for consent must not run out by itself.
  for (int i = 0; i < 30; ++i) w.Step(kFrame);
  EXPECT_FALSE(Kordex::InitializationComplete());
  EXPECT_EQ(BannerMechanism::Instance(), nullptr);
  auto* inApp = dynamic_cast<FirebaseInAppMessagingService*>(Kordex::Instance()->FirebaseInAppMessaging);
  ASSERT_NE(inApp, nullptr);
  EXPECT_FALSE(inApp->automaticDataCollection);

  // The player declines in a frame: the ad network starts at the end of that same frame.
  cm->Answer(false);
  w.Step(kFrame);
  auto steps = trace.KitSteps();
  // This is the reverse of the order with stored consent. Here the social SDK started inside
  // StartKordex while the question was still open.
  EXPECT_LT(IndexOf(steps, "facebook"), IndexOf(steps, "consent_ready"));
  EXPECT_TRUE(cm->ConsentsReady());
  EXPECT_TRUE(Kordex::InitializationComplete());
  EXPECT_TRUE(inApp->automaticDataCollection);
  // Declined: nothing leaves the machine, the network knows it has no ad consent.
  EXPECT_FALSE(engine::Analytics::consent());
  EXPECT_FALSE(Kordex::Instance()->ironSource->consent);
  EXPECT_FALSE(Kordex::Instance()->tenjin->hasGdprConsent);
  // A refusal is an answer too, so it is stored as settled just like an acceptance.
  EXPECT_EQ(w.prefs().GetInt("Kordex_CONSENT_SETTLED", 0), 1);
}

TEST(KordexStartup, FirstSessionKeyIsReadOnceAndCleared) {
  kittest::TempDir dir;
  engine::World w;
  kittest::UseConfig(dir, kittest::BaseConfig());
  // No first-session preference is set here, so the kit must treat this run as the first one.
  Kordex::StartKordex();
  EXPECT_TRUE(Kordex::Instance()->isFirstSession);
  // The default of 1 makes sure that the 0 was really written and is not just a missing key.
  EXPECT_EQ(w.prefs().GetInt(Kordex::kFirstSessionKey, 1), 0);
}

TEST(KordexStartup, DeeplinkWaitOnlyInTheFirstSessionWithExactTRUE) {
  struct Case {
    bool firstSession;
    const char* wait;  // nullptr: key absent
    const char* time;
    std::optional<float> expected;
  };
  // The switch counts only in capitals, so "true" gives no wait at all. With the switch on, a time
  // that is absent or not a number, such as "soon", falls back to 6 seconds.
  const std::vector<Case> cases{
      {true, "TRUE", "2.5", 2.5f},  {true, "true", "2.5", std::nullopt}, {false, "TRUE", "2.5", std::nullopt},
      {true, "TRUE", nullptr, 6.f}, {true, "TRUE", "soon", 6.f},         {true, nullptr, "2.5", std::nullopt},
  };
  for (const Case& c : cases) {
    // A bare object is enough, without a World or StartKordex, because the wait is worked out from
    // the two members set here.
    Kordex k;
    k.isFirstSession = c.firstSession;
    if (c.wait) k.configuration["wait_for_deeplink"] = c.wait;
    if (c.time) k.configuration["deepling_wait_time"] = c.time;
    EXPECT_EQ(k.DeeplinkWait(), c.expected)
        << c.wait << " " << (c.time ? c.time : "-") << " " << c.firstSession;
  }
}

TEST(KordexStartup, FirstSessionDeeplinkWaitDelaysTheAdNetworkInRealTime) {
  kittest::TempDir dir;
  engine::World w;
  auto config = kittest::BaseConfig();
  // The first-session preference is left unset in this test, as the wait applies to a first
  // session only.
  config["wait_for_deeplink"] = "TRUE";
  config["deepling_wait_time"] = "2.5";
  kittest::UseConfig(dir, config);
  // With consent already stored, the deep-link wait is the one thing left that holds the ad
  // network back.
  kittest::StoreConsent(w, true);
  w.time().timeScale = 0;  // real seconds count, not game seconds

  Kordex::StartKordex();
  w.Step(kFrame);                                // end of the consent frame: the wait begins
  for (int i = 0; i < 140; ++i) w.Step(kFrame);  // 2.33 s
  EXPECT_FALSE(Kordex::InitializationComplete());
  for (int i = 0; i < 12; ++i) w.Step(kFrame);  // 2.53 s
  EXPECT_TRUE(Kordex::InitializationComplete());
}

// The ad network start waits for the first fetch when so configured; a failure releases it too.
TEST(KordexStartup, InitializeAfterRemoteConfigWaitsForTheFirstFetchResult) {
  struct Case {
    bool sourceWorks;
  };
  for (Case c : {Case{true}, Case{false}}) {
    kittest::TempDir dir;
    engine::World w;
    auto config = kittest::BaseConfig();
    config["initialize_after_remote_config"] = "TRUE";
    kittest::UseConfig(dir, config);
    kittest::StoreConsent(w, true);
    w.prefs().SetInt(Kordex::kFirstSessionKey, 0);
    // The second case names a file that does not exist, so its fetch ends in the fail event.
    FirebaseRemoteConfig::SetSource(c.sourceWorks ? dir.Write("remote.json", R"({"ENABLE_REWARDS": "true"})")
                                                  : (dir.path / "missing.json").string());
    int results = 0;
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Add([&] { ++results; });
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Add([&] { ++results; });

    Kordex::StartKordex();
    bool startedEarly = false;
    // Results are applied at the start of a frame; the network starts at the end of that frame.
    ASSERT_TRUE(kittest::StepUntil(w, [&] {
      // StepUntil evaluates this before each frame, so a network that started ahead of the result
      // would be noticed in the very next pass.
      if (results == 0 && Kordex::InitializationComplete()) startedEarly = true;
      return results > 0;
    })) << c.sourceWorks;
    EXPECT_FALSE(startedEarly) << c.sourceWorks;
    // No further frame is stepped after the result was seen. The network must therefore have
    // started by the end of the frame that applied it.
    EXPECT_TRUE(Kordex::InitializationComplete()) << c.sourceWorks;
    // The start is released in both cases, but the store calls itself ready only after a fetch
    // that worked.
    EXPECT_EQ(FirebaseRemoteConfig::Instance()->FirebaseConfigReady(), c.sourceWorks);
  }
}

TEST(KordexStartup, ReturnFromBackgroundFetchesAgainEachTime) {
  kittest::TempDir dir;
  engine::World w;
  kittest::TraceLog trace;  // after the World: a new World clears the trace sink
  kittest::UseConfig(dir, kittest::BaseConfig());
  kittest::StoreConsent(w, true);
  int back = 0;
  Kordex::BackFromBackgroundEvent.Add([&] { ++back; });
  Kordex::StartKordex();
  w.Step(kFrame);
  // Counted from the trace, so the fetches caused by resuming can be told from the one made at
  // start-up.
  const int initialFetches = trace.Count("remote", "fetch", "started");
  EXPECT_EQ(initialFetches, 1);

  // Called directly, because the kit has not been paused yet. A resume with no pause before it
  // must raise no event and start no fetch.
  Kordex::Instance()->OnApplicationPause(false);  // a resume without a pause
  EXPECT_EQ(back, 0);
  for (int i = 0; i < 2; ++i) {
    w.SetApplicationPaused(true);
    w.Step(kFrame);
    w.SetApplicationPaused(false);
    w.Step(kFrame);
  }
  EXPECT_EQ(back, 2);
  // Two rounds of pause and resume add exactly two fetches, one per return.
  EXPECT_EQ(trace.Count("remote", "fetch", "started"), initialFetches + 2);
}

TEST(KordexStartup, ServicesComeFromTheRegistryOncePerType) {
  kittest::TempDir dir;
  engine::World w;
  kittest::UseConfig(dir, kittest::BaseConfig());
  Kordex::StartKordex();
  Kordex* k = Kordex::Instance();
  auto* m = k->GetOrCreateService<IFirebaseMessagingService>();
  ASSERT_NE(m, nullptr);
  // The service the kit made for itself and the one asked for by type are the same object, and
  // asking again does not create another.
  EXPECT_EQ(m, k->FirebaseMessaging);
  EXPECT_EQ(k->GetOrCreateService<IFirebaseMessagingService>(), m);
  // An interface declared inside this test cannot be known to the registry, so the lookup must
  // answer with null.
  struct IUnknownService : KitService {};
  EXPECT_EQ(k->GetOrCreateService<IUnknownService>(), nullptr);
}

TEST(KordexStartup, DestroyedFacadeAnswersNothingAndNeverRestarts) {
  kittest::TempDir dir;
  engine::World w;
  kittest::UseConfig(dir, kittest::BaseConfig());
  kittest::StoreConsent(w, true);
  Kordex::StartKordex();
  w.Step(kFrame);
  // The step after this call lets the destruction take effect before the state is checked.
  engine::Destroy(&Kordex::Instance()->gameObject());
  w.Step(kFrame);
  // The flag outlives the object. It is what separates a kit that was destroyed from one that has
  // not started yet.
  EXPECT_TRUE(Kordex::shared.wasDestroyed);
  EXPECT_EQ(Kordex::Instance(), nullptr);
  // Starting again must do nothing, and the static calls below have to cope with having no
  // instance: false, an empty text, or no effect.
  Kordex::StartKordex();
  EXPECT_EQ(w.FindObjectOfType<Kordex>(), nullptr);
  EXPECT_FALSE(Kordex::IsRewardedReady("REFILL"));
  EXPECT_EQ(Kordex::GetAppId(), "");
  Kordex::ShowRewarded("REFILL");  // no effect, no crash
}

TEST(KordexStartup, BrokenConfigurationIsReportedAndTheAdNetworkStaysOff) {
  struct Case {
    const char* text;  // nullptr: no file
    const char* expect;
  };
  // Three kinds of broken file: none at all, XML that stops too early, and JSON where a property
  // list is expected. Each has its own wording in the error log.
  for (Case c : {Case{nullptr, "cannot open"}, Case{"<plist><dict><key>a</key>", "malformed"},
                 Case{"{\"appId\": 1}", "expected an XML property list"}}) {
    kittest::TempDir dir;
    std::vector<std::string> errors;
    // The sink is added before the World exists, so errors from the whole life of the kit are
    // collected. It is removed by its token because it refers to a local list.
    int token = engine::Log::AddSink([&](engine::Log::Level l, const std::string& s) {
      if (l == engine::Log::Level::Error) errors.push_back(s);
    });
    {
      engine::World w;
      game::KitConfiguration::SetPath(c.text ? dir.Write("cfg.plist", c.text)
                                             : (dir.path / "none.plist").string());
      kittest::StoreConsent(w, true);
      Kordex::StartKordex();
      // 120 frames are 2 s, far longer than the start takes with a good configuration, so an ad
      // still not ready is off and not merely late.
      for (int i = 0; i < 120; ++i) w.Step(kFrame);
      // The start counts as complete even without an ad network, so nothing that waits for it gets
      // stuck on a broken file.
      EXPECT_TRUE(Kordex::InitializationComplete());
      EXPECT_FALSE(Kordex::IsRewardedReady("REFILL"));
    }
    engine::Log::RemoveSink(token);
    auto has = [&](const std::string& part) {
      for (auto& e : errors)
        if (e.find(part) != std::string::npos) return true;
      return false;
    };
    EXPECT_TRUE(has(c.expect)) << c.expect;
    // Besides the file error, the log must name the id that is missing as a result.
    EXPECT_TRUE(has("IronSource_id")) << c.expect;
  }
}

TEST(KitConfiguration, SwitchesAreOnOnlyForExactTRUE) {
  std::string error;
  auto v = KitConfiguration::Parse(
      "<plist version=\"1.0\"><dict>"
      "<key>a</key><string>TRUE</string><key>b</key><string>true</string>"
      "<key>c</key><true/><key>d</key><real>2.5</real></dict></plist>",
      error);
  ASSERT_TRUE(v) << error;
  EXPECT_TRUE(KitConfiguration::IsTrue(*v, "a"));
  EXPECT_FALSE(KitConfiguration::IsTrue(*v, "b"));
  // A plist boolean does not count as on. The switch has to be the text TRUE, while a real number
  // like the one under "d" can still be read as text.
  EXPECT_FALSE(KitConfiguration::IsTrue(*v, "c"));
  EXPECT_FALSE(KitConfiguration::IsTrue(*v, "missing"));
  EXPECT_EQ(KitConfiguration::Get(*v, "d"), "2.5");
}

TEST(KitConfiguration, PackagedFileHasTheRequiredIds) {
  engine::World w;
  // Loads the file the game itself would use, since no SetPath is called. Only the presence of the
  // ids is checked, not their values.
  auto v = KitConfiguration::Load(KitConfiguration::Path());
  for (const char* key : {"appId", "IronSource_id", "TENJIN_API_KEY", "Facebook_appId"})
    EXPECT_FALSE(KitConfiguration::Get(v, key).empty()) << key;
}

}  // namespace

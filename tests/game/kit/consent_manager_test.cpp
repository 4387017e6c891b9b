/*
 * Drives the consent flow of a running kit in a stepped World: a preset answer for tool runs,
 * clicks in the consent window, and the input block while the notice is up. Each test points the
 * kit at a temporary configuration and sets the first-session key to 0 before StartKordex, then
 * steps frames so that the start and the window can follow. The outcome is read from the
 * ConsentManager, from engine::Analytics::consent() and from the stored Kordex_CONSENT_
 * preferences, which a tool run must leave as it found them.
 */
#include "game/kit/consent_manager.h"

#include <gtest/gtest.h>

#include "engine/platform/analytics.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/kit/analytics_tracker.h"
#include "game/kit/kit_overlay.h"
#include "game/kit/kordex.h"
#include "game/kit/plovo_plugin.h"
#include "kit_test_support.h"

using namespace game;

namespace {

constexpr double kFrame = 1.0 / 60;

void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Step(kFrame);
}

// Records what reaches the sink, and when the queue is dropped.
struct Sink : engine::AnalyticsBackend {
  // Both pointers lead to locals of the test, because the engine owns the sink through a
  // unique_ptr and the test could not read it otherwise.
  std::vector<std::string>* written;
  int* drops;
  Sink(std::vector<std::string>* w, int* d) : written(w), drops(d) {}
  void Write(const engine::AnalyticsEvent& e) override { written->push_back(e.name); }
  void WriteUserProperty(const std::string&, const std::string&) override {}
  void Drop() override { ++*drops; }
};

bool Click(const std::string& button) {
  return engine::EventSystem::current().ClickPath("Kordex/KitOverlay/Consent/Box/" + button);
}

TEST(ConsentManager, AToolRunsAnswerHoldsForTheRunAndIsNeverStored) {
  struct Case {
    std::optional<bool> stored;  // the player's earlier answer
    bool toolAnswer;
  };
  // In two of the cases the stored answer and the tool's answer contradict each other. With {true,
  // false}, HasConsent must be false for this run while the stored Kordex_CONSENT_0 stays 1.
  for (Case c : {Case{std::nullopt, true}, Case{true, false}, Case{false, true}}) {
    kittest::TempDir dir;
    engine::World w;
    kittest::UseConfig(dir, kittest::BaseConfig());
    w.prefs().SetInt(Kordex::kFirstSessionKey, 0);
    if (c.stored) kittest::StoreConsent(w, *c.stored);
    ConsentManager::SetHeadlessAnswer(c.toolAnswer);
    Kordex::StartKordex();
    Frames(w, 3);
    ConsentManager* cm = ConsentManager::Instance();
    ASSERT_TRUE(cm->ConsentsReady());
    EXPECT_EQ(cm->HasConsent(ConsentType::analytics), c.toolAnswer);
    EXPECT_EQ(engine::Analytics::consent(), c.toolAnswer);
    // With nothing stored beforehand this must still read 0, so the next ordinary run will find
    // the question unsettled.
    EXPECT_EQ(w.prefs().GetInt("Kordex_CONSENT_SETTLED", 0), c.stored ? 1 : 0);
    EXPECT_EQ(w.prefs().GetInt("Kordex_CONSENT_0", 0), c.stored && *c.stored ? 1 : 0);
  }
}

TEST(ConsentManager, RefusingInTheWindowAndWithdrawingInTheSettingsStopAnalytics) {
  kittest::TempDir dir;
  engine::World w;
  std::vector<std::string> written;
  int drops = 0;
  w.Get<engine::Analytics>().AddBackend(std::make_unique<Sink>(&written, &drops));
  kittest::UseConfig(dir, kittest::BaseConfig());
  w.prefs().SetInt(Kordex::kFirstSessionKey, 0);
  Kordex::StartKordex();
  Frames(w, 2);
  KitOverlay* overlay = w.FindObjectOfType<KitOverlay>();
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(overlay->consent()->activeInHierarchy());
  bool declineShown = false;
  for (auto* t : overlay->consent()->GetComponentsInChildren<engine::Text>())
    declineShown |= t->text() == "Decline";
  EXPECT_TRUE(declineShown) << "refusing is offered next to accepting";

  // Refused in the window: settled and stored, nothing goes out, and nothing identifying is made.
  ASSERT_TRUE(Click("Decline"));
  Frames(w, 2);
  ConsentManager* cm = ConsentManager::Instance();
  EXPECT_TRUE(cm->ConsentsReady());
  EXPECT_FALSE(engine::Analytics::consent());
  EXPECT_EQ(w.prefs().GetInt("Kordex_CONSENT_SETTLED", 0), 1);
  Kordex::SendEvent("after_refusal");
  EXPECT_TRUE(written.empty());
  // The default of 0 makes an absent key pass. Had the refused event set this flag, it could not
  // be sent after a later acceptance.
  EXPECT_EQ(w.prefs().GetInt(AnalyticsTracker::NoTabletKey(), 0), 0) << "once-only flag not spent";
  EXPECT_EQ(w.prefs().GetString("Platform.AdvertisingIdentifier", ""), "");
  EXPECT_EQ(PlovoPlugin::getInstance().advertisingId(), "");
  EXPECT_EQ(PlovoPlugin::getInstance().deviceId(), "");
  Kordex::Instance()->analyticsTracker->TrackDisplay(AdType::rewarded, "REFILL");
  EXPECT_EQ(w.prefs().GetInt(AnalyticsTracker::kDisplayedAdsCountKey, 0), 0) << "display count not used up";

  // Changed to accept from the settings: events flow from then on.
  Kordex::ShowConsent();
  Frames(w, 1);
  ASSERT_TRUE(overlay->consent()->activeInHierarchy());
  ASSERT_TRUE(Click("Accept"));
  Frames(w, 1);
  EXPECT_TRUE(engine::Analytics::consent());
  Kordex::SendEvent("while_accepted");
  // Comparing the whole list also proves that "after_refusal" was discarded, not held back and
  // delivered once consent came.
  EXPECT_EQ(written, std::vector<std::string>{"while_accepted"});

  // Withdrawn from the settings: what is queued is dropped and nothing more goes out.
  Kordex::ShowConsent();
  Frames(w, 1);
  ASSERT_TRUE(Click("Decline"));
  Frames(w, 1);
  EXPECT_FALSE(engine::Analytics::consent());
  // The count runs over the whole test, so exactly 1 means that the first refusal dropped nothing
  // and the withdrawal dropped once.
  EXPECT_EQ(drops, 1);
  // The default is 1 here, so a missing key cannot pass for a stored refusal.
  EXPECT_EQ(w.prefs().GetInt("Kordex_CONSENT_0", 1), 0);
  Kordex::SendEvent("after_withdrawal");
  EXPECT_EQ(written, std::vector<std::string>{"while_accepted"});
}

TEST(ConsentManager, TheNoticeIsModalAndAKeyHeldThroughItDoesNotActAfterwards) {
  kittest::TempDir dir;
  engine::World w;
  kittest::UseConfig(dir, kittest::BaseConfig());
  w.prefs().SetInt(Kordex::kFirstSessionKey, 0);
  w.input().SetSourceHeld(1, true);  // held from before the notice
  Kordex::StartKordex();
  // The held source must stay invisible for the whole time the notice is up, both as a hold and as
  // a new press.
  for (int i = 0; i < 5; ++i) {
    w.Step(kFrame);
    EXPECT_FALSE(w.input().anyKey()) << "frame " << i;
    EXPECT_FALSE(w.input().anyKeyDown()) << "frame " << i;
  }
  w.input().PressBack();
  w.Step(kFrame);
  EXPECT_FALSE(w.input().backDown());

  ConsentManager::Instance()->Answer(true);
  Frames(w, 3);
  EXPECT_FALSE(w.input().anyKey()) << "still the same hold: it started behind the notice";
  // A frame has to pass with the source released before it counts again. The press after that
  // frame is a new one, so anyKey and anyKeyDown both report it.
  w.input().SetSourceHeld(1, false);
  w.Step(kFrame);
  w.input().SetSourceHeld(1, true);
  w.Step(kFrame);
  EXPECT_TRUE(w.input().anyKey());
  EXPECT_TRUE(w.input().anyKeyDown());
}

}  // namespace

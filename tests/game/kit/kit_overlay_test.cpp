/*
 * Plays a consent notice and a rewarded ad through the overlay, clicking its buttons by object
 * path. Accepting the notice lets the kit finish its start; the ad can then load, open and be
 * closed early. Frames are stepped after each action, because the overlay follows the kit's state
 * from frame to frame.
 */
#include "game/kit/kit_overlay.h"

#include <gtest/gtest.h>

#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/kit/consent_manager.h"
#include "game/kit/iron_source_provider.h"
#include "game/kit/kordex.h"
#include "kit_test_support.h"

using namespace game;

namespace {

constexpr double kFrame = 1.0 / 60;

void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Step(kFrame);
}

// The window's view of the kit, driven by clicks by path like the sim's scripts.
TEST(KitOverlay, ConsentNoticeAndFullScreenAdAnswerToClicks) {
  kittest::TempDir dir;
  engine::World w;
  kittest::UseConfig(dir, kittest::BaseConfig());
  // In interactive mode the ad stays up until it is closed or its countdown ends, which gives the
  // click on Close something to act on.
  IronSourceProvider::SetInteractive(true);
  Kordex::StartKordex();
  Frames(w, 2);
  KitOverlay* overlay = w.FindObjectOfType<KitOverlay>();
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(overlay->consent()->activeInHierarchy());
  EXPECT_EQ(overlay->consent()->GetComponentsInChildren<engine::Text>()[0]->text(), "Notice");
  EXPECT_FALSE(Kordex::InitializationComplete());

  ASSERT_TRUE(engine::EventSystem::current().ClickPath("Kordex/KitOverlay/Consent/Box/Accept"));
  Frames(w, 2);
  EXPECT_TRUE(ConsentManager::Instance()->HasConsent(ConsentType::advertisements));
  EXPECT_FALSE(overlay->consent()->activeInHierarchy());
  ASSERT_TRUE(Kordex::InitializationComplete());

  int cancels = 0;
  Kordex::VideoCancelEvent.Add([&] { ++cancels; });
  // 40 frames are 0.67 s, past the fill delay of 0.5 s in BaseConfig.
  Frames(w, 40);
  ASSERT_TRUE(Kordex::IsRewardedReady("REFILL"));
  Kordex::ShowRewarded("REFILL");
  Frames(w, 2);
  ASSERT_TRUE(overlay->ad()->activeInHierarchy());
  ASSERT_TRUE(engine::EventSystem::current().ClickPath("Kordex/KitOverlay/Ad/Close"));
  Frames(w, 1);
  // Closing before the countdown is over counts as a cancel, and it must be reported once.
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(overlay->ad()->activeInHierarchy());
}

}  // namespace

/*
 * Applies a set of launch options to a World and starts the kit, to show that a headless run gets
 * to a loaded rewarded ad without a window or a click.
 */
#include "game/kit/kit_launch_options.h"

#include <gtest/gtest.h>

#include "game/ads/pm.h"
#include "game/kit/kordex.h"
#include "kit_test_support.h"

using namespace game;

namespace {

// A headless run as the sim starts it: remote file, overrides, consent answered by option.
TEST(KitLaunchOptions, HeadlessRunStartsTheNetworkWithTheGivenValues) {
  kittest::TempDir dir;
  engine::World w;
  kittest::UseConfig(dir, kittest::BaseConfig());
  KitLaunchOptions o;
  o.remoteConfig = dir.Write("remote.json", R"({"ENABLE_REWARDS": "true", "refill_threshold": "0.5"})");
  // The same key is in the remote file with 0.5. The value given here must win, so 0.6 is read
  // below.
  o.remote = {{"refill_threshold", "0.6"}};
  o.consentAnswer = true;
  o.installedApps = {"com.other.game"};
  o.Apply();

  Kordex::StartKordex();
  ASSERT_TRUE(kittest::StepUntil(w, [] { return Kordex::IsRewardedReady("REFILL"); }));
  EXPECT_TRUE(PM::IsRefillVideo());
  EXPECT_FLOAT_EQ(PM::GetRemoteParameterFloat("refill_threshold", 0.7f), 0.6f);
  EXPECT_TRUE(Kordex::HasApp("com.other.game"));
  EXPECT_FALSE(Kordex::HasApp("com.unknown"));
  EXPECT_EQ(Kordex::GetAppId(), "com.test.app");
}

}  // namespace

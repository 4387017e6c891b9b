/*
 * Checks the vibration setting and the requests it lets through, using the platform's fake
 * vibrator, which records each request with its duration, amplitude and cancel time. The stored
 * flag decides whether a request is sent at all, and world steps move the clock that ends or cuts
 * short a running one.
 */
#include "game/audio/vibration.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/platform/fake_vibration.h"
#include "engine/platform/platform.h"
#include "tests/support/recorder.h"

using game::Vibration;

namespace {

TEST(Vibration, SettingGatesBothStrengths) {
  struct Case {
    const char* name;
    int stored;  // -1: never written
    bool on;
  };
  const std::vector<Case> cases{{"fresh install", -1, true}, {"on", 5, true}, {"off", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World w;
    engine::Platform::UseFakes();
    // Leaves the key unwritten for the fresh install, so that case tests the default, which is on.
    if (c.stored >= 0) w.prefs().SetInt("Traffic_VibrationState", c.stored);
    EXPECT_EQ(Vibration::VibrationOn(), c.on);
    Vibration::PlaySlightVibe();
    // Ten frames, about 167 ms, outlast the 20 ms request, so the two do not overlap.
    testsupport::Frames(w, 10);
    Vibration::PlaySlightLongVibe();
    const auto& sent = engine::Platform::Current().fakeVibration()->requests();
    if (!c.on) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].durationMs, 20);
    EXPECT_EQ(sent[0].amplitude, 1);
    EXPECT_EQ(sent[1].durationMs, 50);
    EXPECT_EQ(sent[1].amplitude, 1);
  }
}

TEST(Vibration, ToggleWritesTheStoredFlag) {
  engine::World w;
  engine::Platform::UseFakes();
  Vibration::SetVibrationOn(false);
  EXPECT_EQ(w.prefs().GetInt("Traffic_VibrationState", -1), 0);
  EXPECT_FALSE(Vibration::VibrationOn());
  Vibration::SetVibrationOn(true);
  EXPECT_EQ(w.prefs().GetInt("Traffic_VibrationState", -1), 5);
}

TEST(Vibration, NewRequestCutsTheRunningOneShort) {
  engine::World w;
  engine::Platform::UseFakes();
  Vibration::PlaySlightLongVibe();
  w.Step(0.02);  // 20 of its 50 ms
  Vibration::PlaySlightVibe();
  const auto* fake = engine::Platform::Current().fakeVibration();
  ASSERT_EQ(fake->requests().size(), 2u);
  EXPECT_NEAR(fake->requests()[0].cancelledAt, 0.02, 1e-6);
  ASSERT_NE(fake->running(), nullptr);
  EXPECT_EQ(fake->running()->durationMs, 20);

  // The second request began at 0.02 s and lasts 20 ms, so at 0.07 s it has ended by itself. A
  // negative cancelledAt marks a request that was never cut short.
  w.Step(0.05);  // both over
  Vibration::PlaySlightVibe();
  EXPECT_LT(fake->requests()[1].cancelledAt, 0) << "a finished one is not cancelled";
}

}  // namespace

/*
 * Checks easing curves against hand-worked values, then runs tweens on real objects in a world
 * stepped by fixed frames. A test starts a tween through a free function that returns a handle,
 * chains its settings, steps the world and compares the target's value and the completion count.
 * Frame counts are chosen to land clearly before or after a delay, loop or duration ends. The
 * tweens are advanced by the world's steps, so nothing moves between them. Later tests cover
 * killing, removed targets, paused game time and tweens started from a callback.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/easing.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "tests/support/recorder.h"

using namespace engine;
using math::Vector3;
using testsupport::Frames;

namespace {

// Frame counts below become seconds through this step: 30 frames are 0.5 s.
constexpr double kDt = 1.0 / 60;

TEST(Easing, KeyPointsMatchTheFormulas) {
  constexpr float s = 1.70158f;
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // The back curves are cubics in t or t - 1. For OutBack at 0.8, t - 1 is -0.2, whose cube is
  // -0.008 and whose square is 0.04, the two factors in its row.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},  // 1 - 0.5^2
      {Ease::OutQuad, 0.25f, 0.4375f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::OutQuart, 0.5f, 0.9375f},  // 1 - 0.5^4
      {Ease::OutQuart, 0.1f, 1 - 0.6561f},
      {Ease::OutBack, 0.5f, 1 + (s + 1) * -0.125f + s * 0.25f},
      {Ease::OutBack, 0.8f, 1 + (s + 1) * -0.008f + s * 0.04f},
      {Ease::InBack, 0.5f, (s + 1) * 0.125f - s * 0.25f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-6f)
        << "ease " << static_cast<int>(c.ease) << " t " << c.t;
  EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.6f), 1.0f) << "out-back overshoots before settling";
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  // The loop relies on InOutBack being the last enumerator; a curve added after it would go
  // untested.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBack); ++e) {
    const auto ease = static_cast<Ease>(e);
    EXPECT_EQ(Easing::Evaluate(ease, 0), 0.0f) << e;
    EXPECT_EQ(Easing::Evaluate(ease, 1), 1.0f) << e;
    // Input outside 0 to 1 is clamped to the nearer end, and NaN counts as the start.
    EXPECT_EQ(Easing::Evaluate(ease, -0.5f), 0.0f) << e;
    EXPECT_EQ(Easing::Evaluate(ease, 3), 1.0f) << e;
    EXPECT_EQ(Easing::Evaluate(ease, std::numeric_limits<float>::quiet_NaN()), 0.0f) << e;
    // Continuous just inside the ends: no jump at t = 1.
    EXPECT_NEAR(Easing::Evaluate(ease, 0.999f), 1.0f, 0.02f) << e;
  }
}

// Members are built in the order declared, so the world exists before the object is created.
class Tweens : public ::testing::Test {
 protected:
  int completed = 0;
  World w;
  GameObject* go = GameObject::Create("box");
  Transform* tr = &go->transform();
};

TEST_F(Tweens, TwoYoyoLoopsGoThereAndBackThenComplete) {
  tr->SetLocalScale(Vector3::one());
  TweenScale(tr, 0.9f, 0.1f).SetEase(Ease::OutQuart).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
    ++completed;
  });
  float smallest = 1;
  // Two loops of 0.1 s take 12 frames. After 11 the tween is still on its way back, and the far
  // end falls at about frame 6.
  for (int i = 0; i < 11; ++i) {
    w.Step(kDt);
    smallest = std::min(smallest, tr->localScale().x);
  }
  EXPECT_NEAR(smallest, 0.9f, 0.002f) << "reached the far end";
  EXPECT_EQ(completed, 0);
  // The thirteenth frame leaves room for rounding in the summed frame times.
  Frames(w, 2, kDt);
  EXPECT_EQ(tr->localScale(), Vector3::one()) << "back exactly at the start";
  EXPECT_EQ(completed, 1);
  Frames(w, 10, kDt);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(w.Get<TweenManager>().activeCount(), 0);
}

TEST_F(Tweens, LoopsEndWhereTheirCountSays) {
  struct Case {
    int loops;
    LoopType type;
    float endX;
  };
  // Every tween runs from 1 to 5. An odd number of yoyo loops ends at 5 and an even number back at
  // 1, Restart ends at 5, and a count of 0 plays once.
  const Case cases[] = {{1, LoopType::Yoyo, 5},
                        {2, LoopType::Yoyo, 1},
                        {3, LoopType::Yoyo, 5},
                        {2, LoopType::Restart, 5},
                        {0, LoopType::Restart, 5}};
  for (const auto& c : cases) {
    tr->SetLocalPosition({1, 0, 0});
    int done = 0;
    TweenLocalMoveX(tr, 5, 0.25f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++done; });
    // One large frame crosses several loop ends at once.
    w.Step(0.3);
    // Another second outlasts the longest case, three loops of 0.25 s.
    Frames(w, 60, kDt);
    EXPECT_FLOAT_EQ(tr->localPosition().x, c.endX) << c.loops << " loops";
    EXPECT_EQ(done, 1) << c.loops << " loops";
  }
}

TEST_F(Tweens, EndlessLoopsNeverComplete) {
  tr->SetLocalPosition({0, 0, 0});
  Tween t = TweenLocalMoveY(tr, 1, 0.1f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
  // Two seconds span about twenty loops of 0.1 s.
  Frames(w, 120, kDt);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(completed, 0);
  const float y = tr->localPosition().y;
  EXPECT_GE(y, 0.0f);
  EXPECT_LE(y, 1.0f);
}

TEST_F(Tweens, KilledTweenLeavesItsValueAndSkipsCompletion) {
  tr->SetLocalScale(Vector3::zero());
  Tween t = TweenScale(tr, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Frames(w, 30, kDt);
  const Vector3 mid = tr->localScale();
  // Halfway through a linear second the scale is 0.5; the tolerance is a little over one frame's
  // change of 0.0167.
  EXPECT_NEAR(mid.x, 0.5f, 0.02f);
  t.Kill();
  Frames(w, 60, kDt);
  EXPECT_EQ(tr->localScale(), mid);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(t.IsActive());
  t.SetEase(Ease::OutBack).Kill(true);  // a dead handle does nothing
  EXPECT_EQ(completed, 0);
}

TEST_F(Tweens, KillWithCompleteJumpsToTheEndAndCallsBack) {
  tr->SetLocalScale(Vector3::one());
  Tween t = TweenScale(tr, 0.5f, 1.0f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completed; });
  // At 0.167 s the first loop is still heading for 0.5, so the jump must take the remaining loops
  // into account and not just the target value.
  Frames(w, 10, kDt);
  t.Kill(true);
  EXPECT_EQ(tr->localScale(), Vector3::one()) << "two yoyo loops end at the start";
  EXPECT_EQ(completed, 1);
}

TEST_F(Tweens, KillByTargetStopsOnlyThatTargetsTweens) {
  auto* other = GameObject::Create("other");
  auto* group = go->AddComponent<CanvasGroup>();
  TweenScale(tr, 2.0f, 1.0f).OnComplete([&] { ++completed; });
  TweenMoveX(tr, 10, 1.0f).OnComplete([&] { ++completed; });
  TweenFade(group, 0, 1.0f);
  Tween otherScale = TweenScale(&other->transform(), 2.0f, 1.0f);
  Frames(w, 5, kDt);

  // The count covers the scale and the move, both aimed at the transform.
  EXPECT_EQ(Tween::Kill(tr), 2);
  EXPECT_TRUE(Tween::IsTweening(group)) << "the group's fade is its own target";
  EXPECT_TRUE(otherScale.IsActive());
  EXPECT_EQ(Tween::Kill(go), 1) << "killing by object reaches its components' tweens";
  const Vector3 s = tr->localScale();
  const float a = group->alpha();
  // With the first 5 frames this passes the 1 s duration, so a tween that survived would have
  // reached its end, as the other object's does.
  Frames(w, 70, kDt);
  EXPECT_EQ(tr->localScale(), s);
  EXPECT_EQ(group->alpha(), a);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(other->transform().localScale(), Vector3(2, 2, 2));
}

TEST_F(Tweens, DelayedRealTimeTweenRunsWhileGameTimeIsPaused) {
  auto* realGroup = go->AddComponent<CanvasGroup>();
  auto* gameGroup = GameObject::Create("game")->AddComponent<CanvasGroup>();
  Time::SetTimeScale(0);
  TweenFade(realGroup, 0, 0.15f).SetDelay(0.2f).SetUpdate(true).OnComplete([&] { ++completed; });
  // Without SetUpdate(true) the delay runs on game time too, so at time scale 0 this tween does
  // not even begin.
  TweenFade(gameGroup, 0, 0.15f).SetDelay(0.2f);
  Frames(w, 10, kDt);  // 0.167 s: still inside the delay
  EXPECT_EQ(realGroup->alpha(), 1.0f);
  Frames(w, 20, kDt);  // 0.5 s
  EXPECT_EQ(realGroup->alpha(), 0.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(gameGroup->alpha(), 1.0f) << "game-time tweens wait for the clock";
  Time::SetTimeScale(1);
  // Half a second covers the 0.2 s delay and the 0.15 s fade, which start counting only now.
  Frames(w, 30, kDt);
  EXPECT_EQ(gameGroup->alpha(), 0.0f);
}

TEST_F(Tweens, StartValueIsReadWhenTheDelayEnds) {
  tr->SetLocalScale(Vector3::one());
  TweenScale(tr, 1.0f, 0.2f).SetDelay(0.1f);
  w.Step(kDt);
  tr->SetLocalScale(Vector3::zero());  // set while the tween is still waiting
  Frames(w, 8, kDt);                   // 0.15 s: 0.05 s into the tween
  const float x = tr->localScale().x;
  EXPECT_GT(x, 0.0f);
  // A start value taken at creation would be 1, the same as the target, and x would stay at 1.
  // Read after the delay it is 0, and a quarter of the way in a linear curve gives 0.25 and
  // OutQuad 0.4375.
  EXPECT_LT(x, 0.6f);
}

TEST_F(Tweens, RemovedTargetStopsSilently) {
  auto* image = GameObject::Create("icon", true)->AddComponent<Image>();
  float driven = 0;
  TweenScale(tr, 3.0f, 1.0f).OnComplete([&] { ++completed; });
  TweenFade(image, 0, 1.0f).OnComplete([&] { ++completed; });
  // The getter and setter name no object, so the image passed last ties this tween's life to it.
  TweenFloat([&] { return driven; }, [&](float v) { driven = v; }, 10, 1.0f, image).OnComplete([&] {
    ++completed;
  });
  Frames(w, 5, kDt);
  Destroy(go);
  Destroy(&image->gameObject());
  Frames(w, 90, kDt);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(w.Get<TweenManager>().activeCount(), 0);
  // The full second has passed, so a value short of 10 shows that the setter was no longer called.
  EXPECT_LT(driven, 10.0f);
}

TEST_F(Tweens, PerAxisWorldMoveLeavesTheOtherAxes) {
  auto* parent = GameObject::Create("parent");
  parent->transform().SetPosition({100, 0, 0});
  tr->SetParent(&parent->transform(), false);
  // The parent sits at x = 100, so the world position starts at (100, 7, 3), and reaching world x
  // = -2000 takes a local x of -2100.
  tr->SetLocalPosition({0, 7, 3});
  TweenMoveX(tr, -2000, 0.3f).SetEase(Ease::OutQuart);
  Frames(w, 30, kDt);
  // Neighbouring floats near 2000 are about 0.00012 apart, so x needs a wider tolerance than y and
  // z.
  EXPECT_NEAR(tr->position().x, -2000, 1e-3);
  EXPECT_NEAR(tr->position().y, 7, 1e-4);
  EXPECT_NEAR(tr->position().z, 3, 1e-4);
}

TEST_F(Tweens, CompletionCanChainANewTween) {
  tr->SetLocalScale(Vector3::one());
  TweenMove(tr, {10, 0, 0}, 0.1f).OnComplete([&] {
    // Both callbacks reach tr and completed through the fixture, so the inner one stays valid
    // after the outer has returned.
    TweenScale(tr, 0.0f, 0.2f).OnComplete([&] { ++completed; });
  });
  // At 0.133 s the move has ended and the scale has only begun; 15 more frames reach 0.383 s, past
  // the 0.3 s that both take.
  Frames(w, 8, kDt);
  EXPECT_EQ(tr->position(), Vector3(10, 0, 0));
  EXPECT_GT(tr->localScale().x, 0.0f);
  Frames(w, 15, kDt);
  EXPECT_EQ(tr->localScale(), Vector3::zero());
  EXPECT_EQ(completed, 1);
}

}  // namespace

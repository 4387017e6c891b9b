/*
 * Steps small UI animations frame by frame and checks scale, turn, position and alpha at chosen
 * moments. Each test builds a bare world with one or two objects, so no scene is involved. Some
 * animations run by themselves while the world steps, and others wait for a call such as Show,
 * Play or OneShot. The frame counts, at 60 a second, lie just before or after the expected end of
 * a movement, so changing a duration in the game code can mean changing them here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "game/ui/anim_alpha.h"
#include "game/ui/anim_exten.h"
#include "game/ui/anim_scale.h"
#include "game/ui/button_scale_anim.h"
#include "game/ui/button_shine.h"
#include "game/ui/press_pop.h"
#include "game/ui/rotating_anim.h"
#include "game/ui/scaler.h"
#include "tests/support/recorder.h"

using namespace game;
using engine::math::Vector3;
using testsupport::Frames;

namespace {

float ScaleX(engine::GameObject* g) { return g->transform().localScale().x; }

// Signed z turn in degrees.
float TurnZ(engine::GameObject* g) {
  // Angles past 180 become negative, so 350 reads as -10. Without this a slight turn the other way
  // would look like almost a full circle and break the limits on the wiggle.
  float z = g->transform().localEulerAngles().z;
  return z > 180 ? z - 360 : z;
}

TEST(AnimScale, ShowPopsInFromZeroAndHideDeactivatesAtZero) {
  engine::World w;
  auto* g = engine::GameObject::Create("w", true);
  auto* a = g->AddComponent<AnimScale>();
  // Starts inactive to prove that Show switches the object on by itself. The scale must be 0
  // before a frame has run, or the object would flash at full size.
  g->SetActive(false);
  a->Show();
  EXPECT_TRUE(g->activeSelf());
  EXPECT_FLOAT_EQ(ScaleX(g), 0);
  Frames(w, 12);
  EXPECT_FLOAT_EQ(ScaleX(g), 1);
  a->Hide();
  // Three frames are 0.05 s, in the middle of the shrink; the 12 after that carry it past its end.
  Frames(w, 3);
  EXPECT_TRUE(g->activeSelf()) << "deactivates only when the shrink ends";
  Frames(w, 12);
  EXPECT_FALSE(g->activeSelf());
  EXPECT_FLOAT_EQ(ScaleX(g), 0);
}

TEST(AnimScale, HideOnAnInactiveObjectLeavesItInactiveAtZero) {
  engine::World w;
  auto* g = engine::GameObject::Create("w", true);
  auto* a = g->AddComponent<AnimScale>();
  g->SetActive(false);
  a->Hide();
  // Longer than a whole shrink, so a tween started by mistake would have had time to show itself.
  Frames(w, 20);
  EXPECT_FALSE(g->activeSelf());
  EXPECT_FLOAT_EQ(ScaleX(g), 0);
}

TEST(AnimAlpha, FadesTheGroupAndHideInstantCutsAtOnce) {
  engine::World w;
  auto* g = engine::GameObject::Create("w", true);
  auto* group = g->AddComponent<engine::CanvasGroup>();
  auto* a = g->AddComponent<AnimAlpha>();
  group->SetAlpha(0);
  g->SetActive(false);
  a->Show();
  EXPECT_TRUE(g->activeSelf());
  Frames(w, 12);
  EXPECT_FLOAT_EQ(group->alpha(), 1);
  a->Hide();
  Frames(w, 12);
  EXPECT_FALSE(g->activeSelf());
  EXPECT_FLOAT_EQ(group->alpha(), 0);

  a->Show();
  // Stops the fade-in partway. The 12 frames after the cut are as long as a whole fade, so a tween
  // still running would have brought the alpha back up to 1.
  Frames(w, 3);
  a->HideInstant();
  EXPECT_FALSE(g->activeSelf());
  EXPECT_FLOAT_EQ(group->alpha(), 0);
  Frames(w, 12);
  EXPECT_FLOAT_EQ(group->alpha(), 0) << "the stopped fade must not come back";
}

// A button with a highlight that sweeps from x -100 to 100. The two flags are passed in because
// they must be set before the component is first enabled.
struct ShineFixture {
  engine::World w;
  engine::GameObject* button = nullptr;
  engine::GameObject* highlight = nullptr;
  ButtonShine* shine = nullptr;

  explicit ShineFixture(bool manualy, bool block) {
    button = engine::GameObject::Create("button", true);
    highlight = engine::GameObject::Create("shine", true);
    highlight->transform().SetParent(&button->transform(), false);
    // The button stays off until each field is filled in, so the component is not enabled with an
    // empty highlight or the wrong mode.
    button->SetActive(false);
    shine = button->AddComponent<ButtonShine>();
    shine->pos0 = {-100, 0, 0};
    shine->pos1 = {100, 0, 0};
    shine->trans = &highlight->transform();
    shine->manualy = manualy;
    shine->block = block;
    button->SetActive(true);
  }
  float X() const { return highlight->transform().localPosition().x; }
  // The largest distance of the highlight from the sweep's end over n frames.
  float FarthestFromEnd(int n) {
    float far = 0;
    for (int i = 0; i < n; ++i) {
      Frames(w, 1);
      far = std::max(far, 100 - X());
    }
    return far;
  }
};

TEST(ButtonShine, BlockedNeverSweepsUntilCleared) {
  ShineFixture f(false, true);
  // Six seconds would hold several of the two-second intervals. Waiting while blocked must not
  // count either: after clearing, a whole interval passes before the sweep starts.
  Frames(f.w, 60 * 6);
  EXPECT_FLOAT_EQ(f.X(), -100) << "held at the start while blocked";
  f.shine->block = false;
  Frames(f.w, 60 * 2);  // the interval
  EXPECT_FLOAT_EQ(f.X(), -100);
  Frames(f.w, 40);  // a sweep takes about 0.57 s
  EXPECT_FLOAT_EQ(f.X(), 100);
}

TEST(ButtonShine, ManualSweepsOncePerShine) {
  ShineFixture f(true, false);
  // Factor 1 puts the highlight at the end of its path, so the distance stays 0 until a sweep
  // begins.
  f.shine->factor = 1;
  EXPECT_FLOAT_EQ(f.FarthestFromEnd(60 * 5), 0) << "no sweep without Shine()";
  f.shine->Shine();
  Frames(f.w, 2);
  // -50 is a quarter of the way along. Two frames out of about 34 cannot get that far unless the
  // sweep began somewhere other than its start.
  EXPECT_LT(f.X(), -50) << "starts over from the beginning";
  Frames(f.w, 40);
  EXPECT_FLOAT_EQ(f.X(), 100);
  EXPECT_FLOAT_EQ(f.FarthestFromEnd(60 * 5), 0) << "one sweep per Shine()";
}

TEST(ButtonShine, DisablingParksTheHighlightAtTheEnd) {
  ShineFixture f(false, false);
  // 135 frames are 2.25 s: the two-second interval plus 0.25 s of a sweep that takes about 0.57 s.
  Frames(f.w, 60 * 2 + 15);  // mid-sweep
  ASSERT_LT(f.X(), 100);
  f.button->SetActive(false);
  EXPECT_FLOAT_EQ(f.shine->factor, 1);
}

TEST(Scaler, PulsesWhileAnimatedAndEasesBackAtAThirdPerSecond) {
  engine::World w;
  auto* g = engine::GameObject::Create("restart", true);
  auto* s = g->AddComponent<Scaler>();
  s->animated = true;
  // Each starts at the opposite end of the range, so the first frame replaces them and they hold
  // measured values from then on.
  float lo = 1, hi = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(w, 1);
    lo = std::min(lo, ScaleX(g));
    hi = std::max(hi, ScaleX(g));
  }
  EXPECT_NEAR(lo, 1 - s->g, 0.01f);
  EXPECT_LE(hi, 1.0f);

  g->transform().SetLocalScale({0.9f, 0.9f, 0.9f});
  s->animated = false;
  // A third per second over 0.15 s adds 0.05, which takes 0.9 to 0.95. The remaining 0.05 needs
  // another 9 frames, so the 12 below also check that it stops at 1.
  Frames(w, 9);  // 0.15 s
  EXPECT_NEAR(ScaleX(g), 0.95f, 1e-4f);
  EXPECT_FLOAT_EQ(s->time, 0);
  Frames(w, 12);
  EXPECT_FLOAT_EQ(ScaleX(g), 1);
  EXPECT_FLOAT_EQ(g->transform().localScale().z, 1);
}

TEST(RotatingAnim, ManualWigglesHalfASecondPerOneShotThenStaysLevel) {
  engine::World w;
  auto* g = engine::GameObject::Create("icon", true);
  // Kept inactive until the manual flag is set, so the self-running mode gets no chance to start.
  g->SetActive(false);
  auto* r = g->AddComponent<RotatingAnim>();
  r->manualy = true;
  g->SetActive(true);
  Frames(w, 120);
  EXPECT_NEAR(TurnZ(g), 0, 1e-4f) << "idle until asked";

  r->OneShot();
  float most = 0;
  for (int i = 0; i < 29; ++i) {  // just under 0.5 s
    Frames(w, 1);
    most = std::max(most, std::fabs(TurnZ(g)));
  }
  EXPECT_GT(most, 1.0f);
  EXPECT_LE(most, r->g + 1e-3f);
  Frames(w, 2);
  // Three seconds cover two of the 1.5 s intervals of the self-running mode, so a repeat would be
  // caught. ASSERT stops at the first bad frame instead of reporting each one.
  for (int i = 0; i < 180; ++i) {
    Frames(w, 1);
    ASSERT_NEAR(TurnZ(g), 0, 1e-4f) << "frame " << i << " after the wiggle";
  }
}

TEST(RotatingAnim, SelfRunningRepeatsEveryInterval) {
  engine::World w;
  auto* g = engine::GameObject::Create("icon", true);
  g->AddComponent<RotatingAnim>();
  int wiggling = 0;
  // Three seconds hold two intervals, and so two wiggles of 30 frames each. The tolerance of 4
  // allows for frames where the turn passes through zero in mid-wiggle.
  for (int i = 0; i < 60 * 3; ++i) {
    Frames(w, 1);
    if (std::fabs(TurnZ(g)) > 1e-4f) ++wiggling;
  }
  // 0.5 s of every 1.5 s.
  EXPECT_NEAR(wiggling, 60, 4);
}

TEST(PressPop, ShrinksAndReturnsThenActsOnce) {
  engine::World w;
  auto* g = engine::GameObject::Create("tile", true);
  int acted = 0;
  PressPop::Play(&g->transform(), [&] { ++acted; });
  // Six frames reach the smallest size, 0.9. The action waits for the return to full size, which
  // is complete by frame 13.
  Frames(w, 6);
  EXPECT_NEAR(ScaleX(g), 0.9f, 1e-3f);
  EXPECT_EQ(acted, 0);
  Frames(w, 7);
  EXPECT_EQ(acted, 1);
  EXPECT_FLOAT_EQ(ScaleX(g), 1);
}

TEST(PressPop, APressDuringThePopStartsItAgain) {
  engine::World w;
  auto* g = engine::GameObject::Create("tile", true);
  int acted = 0;
  auto act = [&] { ++acted; };
  PressPop::Play(&g->transform(), act);
  Frames(w, 9);
  PressPop::Play(&g->transform(), act);
  EXPECT_FLOAT_EQ(ScaleX(g), 1) << "the pop restarts from full size";
  // Eighteen frames after the first press its pop would have acted, since 13 are enough. The
  // second has had 9, so a count of 0 shows that the first was dropped.
  Frames(w, 9);
  EXPECT_EQ(acted, 0) << "the interrupted pop never acts";
  Frames(w, 5);
  EXPECT_EQ(acted, 1);
  PressPop::Play(&g->transform(), act);
  Frames(w, 14);
  EXPECT_EQ(acted, 2) << "each completed pop acts";
}

TEST(ButtonScaleAnim, ShrinksWhileHeldAndPassesThePressOn) {
  engine::World w;
  auto* g = engine::GameObject::Create("button", true);
  auto* b = g->AddComponent<ButtonScaleAnim>();
  int downs = 0, ups = 0;
  // The cast reaches the base class's event list; ButtonScaleAnim has a flag of the same name,
  // read at the end of this test, which hides it.
  static_cast<engine::EventTrigger*>(b)->pointerDown.Add([&](engine::PointerEventData&) { ++downs; });
  static_cast<engine::EventTrigger*>(b)->pointerUp.Add([&](engine::PointerEventData&) { ++ups; });
  engine::PointerEventData data;
  b->OnPointerDown(data);
  Frames(w, 30);
  EXPECT_NEAR(ScaleX(g), ButtonScaleAnim::kPressedScale, 1e-3f);
  b->OnPointerUp(data);
  Frames(w, 30);
  EXPECT_NEAR(ScaleX(g), 1, 1e-3f);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  b->OnPointerDown(data);
  // Switching the object off while pressed means that no pointer-up arrives, so the component has
  // to drop the press itself.
  g->SetActive(false);
  g->SetActive(true);
  EXPECT_FALSE(b->pointerDown) << "a press does not survive re-enabling";
}

// A button that rests at 0.9 (the collect button) shrinks from there and springs back to 0.9; while
// nobody presses it the scale is left to its show tween.
TEST(ButtonScaleAnim, SpringsBackToItsRestingScaleAndLeavesTweensAlone) {
  for (float rest : {1.0f, 0.9f}) {
    SCOPED_TRACE(rest);
    engine::World w;
    auto* g = engine::GameObject::Create("button", true);
    auto* b = g->AddComponent<ButtonScaleAnim>();
    // Set after the component was added, so the resting scale has to be picked up later than that.
    // The pressed size is then a share of it and not a fixed value.
    g->transform().SetLocalScale({rest, rest, rest});
    Frames(w, 30);
    EXPECT_NEAR(ScaleX(g), rest, 1e-4f) << "untouched at rest";
    engine::PointerEventData data;
    b->OnPointerDown(data);
    Frames(w, 30);
    EXPECT_NEAR(ScaleX(g), rest * ButtonScaleAnim::kPressedScale, 1e-3f);
    b->OnPointerUp(data);
    Frames(w, 30);
    EXPECT_NEAR(ScaleX(g), rest, 1e-3f);
    g->transform().SetLocalScale({0.5f, 0.5f, 0.5f});  // a tween's frame
    // The spring has settled by now. If it were still pulling towards the resting scale, five
    // frames would move the button away from 0.5.
    Frames(w, 5);
    EXPECT_FLOAT_EQ(ScaleX(g), 0.5f);
  }
}

TEST(AnimExten, MoveOutSlidesOffLeftAndScaleUpGrowsFromZero) {
  engine::World w;
  auto* g = engine::GameObject::Create("shop", true);
  g->transform().SetPosition({960, 200, 0});
  g->SetActive(false);
  AnimExten::MoveOut(&g->transform(), 0.4f);
  EXPECT_TRUE(g->activeSelf());
  // 25 frames are a little over 0.4 s. The target is an absolute position, and the height must
  // stay at 200, so the slide is purely sideways.
  Frames(w, 25);
  EXPECT_FLOAT_EQ(g->transform().position().x, AnimExten::kOffScreenX);
  EXPECT_FLOAT_EQ(g->transform().position().y, 200);

  g->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  AnimExten::ScaleUp(&g->transform(), 0.2f, false);
  Frames(w, 1);
  EXPECT_GT(ScaleX(g), 0.5f) << "continues from where it is";
  // The last argument chooses the start: false goes on from the current scale, true drops to 0 at
  // once, before a frame runs. This call also takes over from the growth begun just above.
  AnimExten::ScaleUp(&g->transform(), 0.2f, true);
  EXPECT_FLOAT_EQ(ScaleX(g), 0);
  Frames(w, 13);
  EXPECT_FLOAT_EQ(ScaleX(g), 1);
}

}  // namespace

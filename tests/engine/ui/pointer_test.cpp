/*
 * Drives the event system with simulated mouse input and with clicks by object path, and checks
 * which object gets the down, the up and the click. The Pointer fixture builds a full-screen panel
 * with one button on it and counts what arrives there; a parameterised suite hides or covers that
 * button in several ways, and ScrollList adds a masked, scrollable list to the same panel. Mouse
 * input is set on the world and takes effect through Step, while the path calls act at once.
 * Expected positions assume a 1920 x 1080 screen, where one canvas unit is one pixel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_math.h"
#include "tests/support/recorder.h"

using namespace engine;
using math::Vector2;

namespace {

// Records the presses it receives (press feedback components look like this).
struct PressProbe : Component, IPointerDownHandler, IPointerUpHandler {
  // Counts rather than flags, so that a press delivered twice would show up.
  int downs = 0, ups = 0;
  GameObject* lastPress = nullptr;
  void OnPointerDown(PointerEventData& e) override {
    ++downs;
    lastPress = e.pointerPress;
  }
  void OnPointerUp(PointerEventData&) override { ++ups; }
};

// The position is measured from the parent's centre, because the anchors keep their defaults. The
// button at (300, -200) thus has its centre at (1260, 340) on screen.
GameObject* UiObject(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
  auto* go = GameObject::Create(name, true);
  go->transform().SetParent(parent, false);
  auto* rt = dynamic_cast<RectTransform*>(&go->transform());
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return go;
}

// UI/panel/getCoinsButton: a button with its own image and a label over it, on a full-screen panel.
class Pointer : public ::testing::Test {
 public:
  // The tree must exist and have gone through one step before a test sends input. The label covers
  // the button completely, so a click also proves that the text lets the pointer through.
  Pointer() {
    ui = GameObject::Create("UI", true);
    ui->AddComponent<Canvas>();
    panel = UiObject("panel", &ui->transform(), {0, 0}, {1920, 1080});
    panel->AddComponent<Image>();
    button = UiObject("getCoinsButton", &panel->transform(), {300, -200}, {240, 120});
    button->AddComponent<Image>();
    button->AddComponent<Button>()->onClick.Add([this] { ++clicks; });
    probe = button->AddComponent<PressProbe>();
    UiObject("label", &button->transform(), {0, 0}, {240, 120})->AddComponent<Text>()->SetText("GET");
    w.Step(1.0 / 60);
  }
  Vector2 ButtonCentre() const {
    return UIMath::ScreenRect(dynamic_cast<RectTransform&>(button->transform()), 1920, 1080).center();
  }
  // Press and release get a step of their own, so the event system sees the button held for one
  // frame and let go in the next.
  void Tap(Vector2 at, Vector2 releaseAt) {
    w.input().SetMouseButton(0, true, at);
    w.Step(1.0 / 60);
    w.input().SetMouseButton(0, false, releaseAt);
    w.Step(1.0 / 60);
  }
  void Tap(Vector2 at) { Tap(at, at); }

  int clicks = 0;
  Vector2 tapAt;
  World w;
  GameObject* ui;
  GameObject* panel;
  GameObject* button;
  PressProbe* probe;
};

TEST_F(Pointer, ClickByPathAndByScreenPointReachTheSameHandler) {
  // A click by path needs no step; the counts are checked straight after the call.
  EXPECT_TRUE(w.Get<EventSystem>().ClickPath("UI/panel/getCoinsButton"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->downs, 1);
  EXPECT_EQ(probe->lastPress, button);

  EXPECT_EQ(ButtonCentre(), Vector2(960 + 300, 540 - 200));
  Tap(ButtonCentre());
  EXPECT_EQ(clicks, 2) << "the label over the button is not a raycast target";
  EXPECT_EQ(probe->downs, 2);
  // Two ups after one click by path and one tap mean that the path click sent an up as well as a
  // down.
  EXPECT_EQ(probe->ups, 2);
  EXPECT_EQ(probe->lastPress, button);
}

TEST_F(Pointer, ReleasingAwayFromTheButtonSendsTheUpButNoClick) {
  // The button spans 1140 to 1380 across and 280 to 400 up, so (50, 50) hits the bare panel.
  Tap(ButtonCentre(), {50, 50});
  EXPECT_EQ(probe->downs, 1);
  EXPECT_EQ(probe->ups, 1) << "the up goes to the object that got the down";
  EXPECT_EQ(clicks, 0);
  // Pressing elsewhere and releasing over the button is no click either.
  Tap({50, 50}, ButtonCentre());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(probe->downs, 1);
}

// The text in what also becomes the test's name, and GoogleTest wants such names unique and free
// of spaces. The arrange function receives the fixture and may change its public members.
struct HiddenCase {
  const char* what;
  std::function<void(Pointer&)> arrange;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.what; }

class HiddenElements : public Pointer, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenElements, GetNothing) {
  // Stored before the arrangement runs, because afterwards the button may have moved or shrunk to
  // nothing. A case can still replace the point.
  tapAt = ButtonCentre();
  GetParam().arrange(*this);
  // Lets the change take effect before the tap.
  w.Step(1.0 / 60);
  Tap(tapAt);
  EXPECT_EQ(probe->downs, 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(w.Get<EventSystem>().ClickPath("UI/panel/getCoinsButton")) << "nor from a click by path";
  EXPECT_EQ(probe->downs, 0);
  EXPECT_EQ(clicks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenElements,
    ::testing::Values(
        HiddenCase{"InactiveButton", [](Pointer& p) { p.button->SetActive(false); }},
        HiddenCase{"InactivePanel", [](Pointer& p) { p.panel->SetActive(false); }},
        HiddenCase{"TransparentGroup", [](Pointer& p) { p.panel->AddComponent<CanvasGroup>()->SetAlpha(0); }},
        HiddenCase{"GroupNotBlocking",
                   [](Pointer& p) { p.panel->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }},
        HiddenCase{"ScaledToZero",
                   [](Pointer& p) {
                     p.button->transform().SetLocalScale({0, 0, 0});
                   }},
        HiddenCase{"MovedOffScreen",
                   [](Pointer& p) {
                     auto c = p.ButtonCentre();
                     // The button is 240 wide, so centred at -2000 it ends at -1880, well left of
                     // the screen.
                     p.button->transform().SetPosition({-2000, 540, 0});
                     p.tapAt = c;  // where it used to be
                   }},
        HiddenCase{"CoveredByLaterSibling",
                   [](Pointer& p) {
                     // Added to the panel after the button, the cover comes later in sibling order
                     // and is hit first.
                     UiObject("cover", &p.panel->transform(), {0, 0}, {1920, 1080})->AddComponent<Image>();
                   }},
        HiddenCase{"CoveredByCanvasSortedAbove",
                   [](Pointer&) {
                     auto* top = GameObject::Create("Popup", true);
                     // Order 1 puts this canvas above the fixture's, which keeps the default
                     // order. The blocker is larger than the screen, so the tap must meet it.
                     top->AddComponent<Canvas>()->sortingOrder = 1;
                     UiObject("blocker", &top->transform(), {0, 0}, {4000, 4000})->AddComponent<Image>();
                   }}),
    [](const ::testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.what); });

TEST_F(Pointer, CanvasSortedBelowDoesNotCover) {
  auto* back = GameObject::Create("Backdrop", true);
  back->AddComponent<Canvas>()->sortingOrder = -1;
  UiObject("blocker", &back->transform(), {0, 0}, {4000, 4000})->AddComponent<Image>();
  w.Step(1.0 / 60);
  Tap(ButtonCentre());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, NonInteractableButtonsSwallowThePressWithoutClicking) {
  button->GetComponent<Button>()->SetInteractable(false);
  Tap(ButtonCentre());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(probe->downs, 1) << "other handlers on the object still see the press";
  // Restored so that the group added next is the one thing that disables the button.
  button->GetComponent<Button>()->SetInteractable(true);
  panel->AddComponent<CanvasGroup>()->SetInteractable(false);
  // The result is true although no click handler runs: it reports that the object was reached, not
  // that the button acted. A hidden or covered button gives false instead.
  EXPECT_TRUE(w.Get<EventSystem>().ClickPath("UI/panel/getCoinsButton"));
  EXPECT_EQ(clicks, 0) << "a non-interactable group above disables the button";
}

TEST_F(Pointer, HeadlessDownAndUpByPath) {
  auto& es = w.Get<EventSystem>();
  EXPECT_TRUE(es.PointerDownPath("UI/panel/getCoinsButton"));
  EXPECT_EQ(probe->downs, 1);
  EXPECT_TRUE(button->GetComponent<Button>()->isPressed());
  // The up names the panel, yet the probe on the button gets it, since the button holds the press.
  EXPECT_TRUE(es.PointerUpPath("UI/panel"));
  EXPECT_EQ(probe->ups, 1);
  EXPECT_EQ(clicks, 0) << "released over another object";
  EXPECT_FALSE(es.ClickPath("UI/panel/missing"));
}

}  // namespace

namespace {

// A 300 x 400 list just above the middle of the screen over 800 units of content, with a button
// at the top of the content and one at the very bottom, out of view.
class ScrollList : public Pointer {
 public:
  // The list spans 440 to 840 on screen and the content hangs from its top edge, which puts the
  // content's centre at 840 - 400 = 440. The top button is then centred at 790 and the bottom one
  // at 90.
  ScrollList() {
    list = UiObject("list", &panel->transform(), {0, 100}, {300, 400});
    list->AddComponent<Image>();
    list->AddComponent<RectMask2D>();
    auto* content =
        dynamic_cast<RectTransform*>(&UiObject("content", &list->transform(), {0, 0}, {0, 800})->transform());
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    scroll = list->AddComponent<ScrollRect>();
    scroll->content = content;
    top = UiObject("top", content, {0, 350}, {280, 80});
    top->AddComponent<Image>();
    top->AddComponent<Button>()->onClick.Add([this] { ++topClicks; });
    bottom = UiObject("bottom", content, {0, -350}, {280, 80});
    bottom->AddComponent<Image>();
    w.Step(1.0 / 60);
  }
  Vector2 Centre(GameObject* go) const {
    return UIMath::ScreenRect(dynamic_cast<RectTransform&>(go->transform()), 1920, 1080).center();
  }
  // Press, move in steps of `step` per frame, release.
  void Drag(Vector2 from, Vector2 step, int frames) {
    // The press gets a frame before any movement, and the release happens at the last position
    // reached.
    w.input().SetMouseButton(0, true, from);
    w.Step(1.0 / 60);
    Vector2 at = from;
    for (int i = 0; i < frames; ++i) {
      at += step;
      w.input().SetPointerPosition(at);
      w.Step(1.0 / 60);
    }
    w.input().SetMouseButton(0, false, at);
    w.Step(1.0 / 60);
  }
  int topClicks = 0;
  GameObject* list;
  ScrollRect* scroll;
  GameObject* top;
  GameObject* bottom;
};

TEST_F(ScrollList, ContentOutsideTheMaskIsNotHit) {
  const Vector2 below = Centre(bottom);
  EXPECT_LT(below.y, 640 - 200) << "the bottom button lies below the view";
  // The point (960, 90) is inside the bottom button's rectangle, but the mask cuts it away, so the
  // ray falls through to the panel.
  EXPECT_EQ(w.Get<EventSystem>().Raycast(below), panel);
  // Scrolling to the end lifts the content by 400, which brings the bottom button's centre to 490,
  // inside the view.
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_EQ(w.Get<EventSystem>().Raycast(Centre(bottom)), bottom);
}

TEST_F(ScrollList, DraggingScrollsAndCancelsTheClick) {
  // Without inertia the list stays where the release left it, so the position can be compared
  // exactly.
  scroll->inertia = false;
  Drag(Centre(top), {0, 10}, 10);  // 100 px up, starting on the top button
  EXPECT_EQ(topClicks, 0);
  EXPECT_FALSE(top->GetComponent<Button>()->isPressed()) << "the button let go when the drag began";
  // The scroll range is 800 - 400 = 400 units, and the full 100 px count: 1 - 0.25 = 0.75.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 100.0f / 400, 1e-4);
  Drag(Centre(list), {0, -200}, 10);  // far past the top
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
}

TEST_F(ScrollList, ReleasedListGlidesSlowsAndStaysInBounds) {
  Drag(Centre(list), {0, 10}, 10);
  const float released = scroll->verticalNormalizedPosition();
  testsupport::Frames(w, 5, 1.0 / 60);
  EXPECT_LT(scroll->verticalNormalizedPosition(), released);
  // Ten seconds are enough for the glide to end, and the velocity must then be exactly zero rather
  // than merely small.
  testsupport::Frames(w, 600, 1.0 / 60);
  EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
  EXPECT_GE(scroll->verticalNormalizedPosition(), 0.0f);
  // The drag covers 800 px against a range of 400, so the list must end at 0 and stop there.
  Drag(Centre(list), {0, 80}, 10);  // flung hard toward the bottom end
  testsupport::Frames(w, 120, 1.0 / 60);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
  EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
}

TEST_F(ScrollList, SmallWobbleStillClicks) {
  scroll->inertia = false;
  Drag(Centre(top), {0, 3}, 2);  // 6 px: under the drag threshold
  EXPECT_EQ(topClicks, 1);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
}

}  // namespace

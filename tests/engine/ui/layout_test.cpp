/*
 * Checks in numbers how UI rectangles, alphas and scroll offsets come out, mostly on one small
 * tree built by the fixture: a canvas root, an inset panel, a box in a corner and a badge inside
 * the panel. Positions are set in canvas units against a 1920 x 1080 reference. The tests then
 * read the same rectangles in window pixels, either by passing a window size to UIMath or by
 * resizing the world's screen and stepping it. The last test uses no world, since it works on a
 * plain camera matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/matrix4x4.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_math.h"

using namespace engine;
using math::Vector2;
using math::Vector3;

namespace {

// Gives null if the new object's transform is not a RectTransform. Callers use the result
// unchecked, so they rely on the true passed to Create.
RectTransform* UiChild(const char* name, Transform* parent) {
  auto* go = GameObject::Create(name, true);
  go->transform().SetParent(parent, false);
  return dynamic_cast<RectTransform*>(&go->transform());
}

// The tolerance has to absorb expected values written with three decimals, such as 13.333 for
// 40/3.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
  constexpr float kTol = 0.01f;
  EXPECT_NEAR(r.x, x, kTol) << what;
  EXPECT_NEAR(r.y, y, kTol) << what;
  EXPECT_NEAR(r.width, w, kTol) << what;
  EXPECT_NEAR(r.height, h, kTol) << what;
}

class Layout : public ::testing::Test {
 protected:
  // Create takes no world argument. The member w is already constructed when this body runs, so
  // the objects have a world to live in.
  Layout() {
    auto* ui = GameObject::Create("UI", true);
    canvas = ui->AddComponent<Canvas>();
    root = &ui->transform();
    // Full-screen panel inset by 20 units on every side.
    stretched = UiChild("panel", root);
    stretched->SetAnchorMin({0, 0});
    stretched->SetAnchorMax({1, 1});
    stretched->SetSizeDelta({-40, -40});
    // 200 x 100 box in the bottom-right corner, 10 units in from the edges.
    corner = UiChild("corner", root);
    corner->SetAnchorMin({1, 0});
    corner->SetAnchorMax({1, 0});
    corner->SetPivot({1, 0});
    corner->SetAnchoredPosition({-10, 10});
    corner->SetSizeDelta({200, 100});
    // Centred in the panel, 100 units square, drawn at twice its size.
    scaled = UiChild("badge", stretched);
    // No anchors or size are set here, so the expected rectangles also pin the defaults: 100 x
    // 100, centred on the parent. Doubled at the reference size that is 200 x 200 starting at
    // (860, 440).
    scaled->SetLocalScale({2, 2, 2});
  }
  World w;
  Canvas* canvas;
  Transform* root;
  RectTransform* stretched;
  RectTransform* corner;
  RectTransform* scaled;
};

TEST_F(Layout, ScreenRectsFollowTheWindowWithHalfWidthHalfHeightMatching) {
  struct Case {
    float sw, sh;
    Rect panel, corner, badge;
  };
  // Matching halfway between width and height takes the geometric mean of the two ratios: sqrt(4/3
  // * 1) is about 1.155.
  const float s = std::sqrt(2560.0f / 1920.0f);  // ultrawide: width ratio 4/3, height ratio 1
  // In the first row the scale is 1, so the numbers are plain canvas units: the corner box starts
  // at 1920 - 10 - 200 = 1710.
  const Case cases[] = {
      {1920, 1080, {20, 20, 1880, 1040}, {1710, 10, 200, 100}, {860, 440, 200, 200}},
      // Same aspect at 2/3 size: everything scales by 2/3.
      {1280,
       720,
       {13.333f, 13.333f, 1253.333f, 693.333f},
       {1140, 6.667f, 133.333f, 66.667f},
       {573.333f, 293.333f, 133.333f, 133.333f}},
      {2560,
       1080,
       {20 * s, 20 * s, 2560 - 40 * s, 1080 - 40 * s},
       {2560 - 210 * s, 10 * s, 200 * s, 100 * s},
       {1280 - 100 * s, 540 - 100 * s, 200 * s, 200 * s}},
  };
  for (const auto& c : cases) {
    ExpectRect(UIMath::ScreenRect(*stretched, c.sw, c.sh), c.panel.x, c.panel.y, c.panel.width,
               c.panel.height, "panel");
    ExpectRect(UIMath::ScreenRect(*corner, c.sw, c.sh), c.corner.x, c.corner.y, c.corner.width,
               c.corner.height, "corner");
    ExpectRect(UIMath::ScreenRect(*scaled, c.sw, c.sh), c.badge.x, c.badge.y, c.badge.width, c.badge.height,
               "badge");
  }
}

// Expanding, the canvas keeps at least the reference size: a 4:3 window gets a taller canvas, an
// ultrawide one a wider canvas, and 16:9 is the reference itself.
TEST_F(Layout, AnExpandingCanvasNeverSpansLessThanItsReference) {
  // Expanding takes the smaller of the two ratios. For 1024 x 768 they are 0.533 and 0.711, so the
  // scale is 0.533 and the height becomes 768 / 0.533 = 1440.
  canvas->expand = true;
  struct Case {
    float sw, sh, scale, width, height;
  };
  for (const Case c : {Case{1920, 1080, 1, 1920, 1080}, Case{1280, 720, 2.0f / 3, 1920, 1080},
                       Case{1024, 768, 1024.0f / 1920, 1920, 1440}, Case{2560, 1080, 1, 2560, 1080}}) {
    SCOPED_TRACE(c.sw);
    EXPECT_FLOAT_EQ(canvas->ScaleFor(c.sw, c.sh), c.scale);
    EXPECT_NEAR(canvas->SizeFor(c.sw, c.sh).x, c.width, 1e-2);
    EXPECT_NEAR(canvas->SizeFor(c.sw, c.sh).y, c.height, 1e-2);
  }
}

TEST_F(Layout, LiveTransformsAreInScreenPixelsAfterAResize) {
  w.screen().width = 1280;
  w.screen().height = 720;
  // The canvas is not told about the new size directly; the step has to run before its scale and
  // the live transforms are read.
  w.Step(1.0 / 60);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f / 3.0f);
  const Vector2 c = UIMath::ScreenRect(*corner, 1280, 720).center();
  // The pivot is the bottom-right corner, so the centre lies half of 200 to the left and half of
  // 100 up. At scale 2/3 that is about (1206.67, 40) on screen.
  const Vector3 p = corner->TransformPoint({-100, 50, 0});  // the box centre in its pivot space
  EXPECT_NEAR(p.x, c.x, 1e-3);
  EXPECT_NEAR(p.y, c.y, 1e-3);
  // The root's own rect stays in canvas units even though transformed points come out in pixels.
  EXPECT_EQ(root->GetComponent<RectTransform>()->rect().size(), Vector2(1920, 1080));
}

TEST_F(Layout, FillAmountAndAlphaClamp) {
  auto* image = stretched->gameObject().AddComponent<Image>();
  auto* group = stretched->gameObject().AddComponent<CanvasGroup>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN needs its own row: comparisons with it are false, so a plain min/max clamp could let it
  // through. Here it must become 0.
  const std::pair<float, float> cases[] = {{-0.5f, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.7f, 1}, {nan, 0}};
  for (auto [in, out] : cases) {
    image->SetFillAmount(in);
    group->SetAlpha(in);
    EXPECT_EQ(image->fillAmount(), out) << in;
    EXPECT_EQ(group->alpha(), out) << in;
  }
}

TEST_F(Layout, EffectiveAlphaMultipliesDownToTheGraphic) {
  root->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  stretched->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  auto* image = scaled->gameObject().AddComponent<Image>();
  image->SetColor({1, 1, 1, 0.8f});
  // Both groups count: 0.5 * 0.5 * 0.8 = 0.2.
  EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 0.2f);
  // The panel's group now cuts off the root's, which leaves 0.5 * 0.8 = 0.4.
  stretched->gameObject().GetComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
  EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 0.4f);
}

TEST_F(Layout, ScrollPositionMovesTheContentWithinTheView) {
  // A 400-unit view over 1000 units of content, anchored at the view's top.
  auto* view = UiChild("list", root);
  view->SetSizeDelta({300, 400});
  auto* content = UiChild("content", view);
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 1000});
  auto* scroll = view->gameObject().AddComponent<ScrollRect>();
  scroll->content = content;

  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f) << "starts showing the top";
  struct Case {
    float set, read, contentTopAboveViewTop;
  };
  // The content overhangs the view by 1000 - 400 = 600 units, so its offset is (1 - position) *
  // 600, with the position clamped to 0..1 first.
  const Case cases[] = {{0, 0, 600}, {0.5f, 0.5f, 300}, {1, 1, 0}, {2, 1, 0}, {-1, 0, 600}};
  for (const auto& c : cases) {
    scroll->SetVerticalNormalizedPosition(c.set);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.read, 1e-4) << c.set;
    EXPECT_NEAR(content->anchoredPosition().y, c.contentTopAboveViewTop, 1e-3) << c.set;
  }
  // The last case left the content 600 units up, so the 0 expected below shows that the setter
  // moves content that fits back to the top.
  content->SetSizeDelta({0, 300});  // fits: nothing to scroll
  scroll->SetVerticalNormalizedPosition(0.2f);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);
}

TEST(UIMathViewport, WorldPointsMapToViewportAndCanvas) {
  // The camera stands at z = -10 and looks along +z, so the origin is 10 units ahead in the middle
  // of the view.
  const math::Matrix4x4 vp = math::Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000) *
                             math::Matrix4x4::LookAt({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
  const Vector3 ahead = UIMath::WorldToViewportPoint(vp, {0, 0, 0});
  EXPECT_NEAR(ahead.x, 0.5f, 1e-5);
  EXPECT_NEAR(ahead.y, 0.5f, 1e-5);
  EXPECT_NEAR(ahead.z, 10, 1e-3) << "depth in front of the camera";
  const Vector3 rightUp = UIMath::WorldToViewportPoint(vp, {1, 1, 0});
  EXPECT_GT(rightUp.x, 0.5f);
  EXPECT_GT(rightUp.y, 0.5f);
  // At the edge of the vertical field of view the point sits on the top edge.
  const float top = 10 * std::tan(30 * 3.14159265f / 180);
  // Half of the 60 degree field is 30 degrees, which at depth 10 reaches 10 * tan(30) = 5.77 units
  // up.
  EXPECT_NEAR(UIMath::WorldToViewportPoint(vp, {0, top, 0}).y, 1.0f, 1e-4);
  EXPECT_LT(UIMath::WorldToViewportPoint(vp, {0, 0, -20}).z, 0) << "behind the camera";

  EXPECT_EQ(UIMath::ViewportToCanvas({0.5f, 0.5f}, {1920, 1080}), Vector2(0, 0));
  // Canvas coordinates start from the centre: (1 - 0.5) * 1920 = 960 and (0 - 0.5) * 1080 = -540.
  EXPECT_EQ(UIMath::ViewportToCanvas({1, 0}, {1920, 1080}), Vector2(960, -540));
  EXPECT_EQ(UIMath::ViewportToScreen({0.25f, 1}, 1280, 720), Vector2(320, 720));
}

}  // namespace

// The scene's UI and world sprites as the renderer receives them. A backend that only records
// the draw lists stands in for the GPU.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/render/font_atlas.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/ui_math.h"
#include "tests/support/virtual_display.h"

extern char** environ;

using namespace engine;
using nlohmann::json;

namespace {

// Holds copies of one frame's draw lists, so a test can read them once the world step has
// returned.
struct Captured {
  std::vector<UiDrawList::Command> ui;
  std::vector<Rect> clips;
  std::vector<BillboardList::Billboard> billboards;
  std::vector<BillboardList::WorldText> texts;
};

class CaptureBackend : public RenderBackend {
 public:
  // Keeps only a reference, so the Captured must outlive the backend.
  explicit CaptureBackend(Captured& out) : out_(out) {}
  // Assignment replaces the earlier contents, so after several frames only the last one is seen.
  // Any reference into the old lists has to be taken again after a frame.
  void Draw(World&, Renderer& r) override {
    out_.ui = r.ui().commands();
    out_.clips = r.ui().clips();
    out_.billboards = r.billboards().billboards();
    out_.texts = r.billboards().texts();
  }

 private:
  Captured& out_;
};

// Bottom-left anchored box: {"anchors": [0,0,0,0], "pivot": [0,0], ...}.
json Box(float x, float y, float w, float h) {
  // With anchors and pivot at zero, the position is the distance from the parent's bottom-left
  // corner to the box's own, y pointing up.
  return {{"anchors", {0, 0, 0, 0}}, {"pivot", {0, 0}}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}

// Builds a canvas whose children are mostly there for one reason each to be drawn, changed or left
// out: a fill, a scaled text, group alpha, an inactive object, a transparent colour, a mask. Seven
// elements remain visible, and the tests address them by their index in draw order, so adding or
// moving a child shifts those numbers.
json HudScene() {
  json img = {{"type", "Image"}};
  return {{"objects",
           {
               {{"name", "HUD"},
                {"rect", json::object()},
                {"components", {{{"type", "Canvas"}, {"sortingOrder", 1}}}},
                {"children",
                 {
                     {{"name", "bar"},
                      {"rect", Box(100, 50, 400, 40)},
                      {"components",
                       {{{"type", "Image"},
                         {"sprite", "bar"},
                         {"color", "#FF0000CC"},
                         {"imageType", "filled"},
                         {"fillMethod", "horizontal"},
                         {"fillAmount", 0.5},
                         {"fillOrigin", 1},
                         {"material", "grey"}}}}},
                     {{"name", "label"},
                      {"rect",
                       {{"anchors", {0.5, 1, 0.5, 1}},
                        {"pivot", {0.5, 1}},
                        {"anchoredPosition", {0, -20}},
                        {"sizeDelta", {600, 80}}}},
                      {"components",
                       {{{"type", "Text"},
                         {"text", "Score 120"},
                         {"fontSize", 40},
                         {"alignment", "upperRight"},
                         {"bold", true}}}}},
                     {{"name", "faded"},
                      {"rect", Box(300, 300, 100, 100)},
                      {"components", {{{"type", "CanvasGroup"}, {"alpha", 0.5}}}},
                      {"children", {{{"name", "icon"}, {"rect", json::object()}, {"components", {img}}}}}},
                     {{"name", "hidden"},
                      {"rect", Box(0, 0, 100, 100)},
                      {"components", {{{"type", "CanvasGroup"}, {"alpha", 0}}}},
                      {"children", {{{"name", "icon"}, {"rect", json::object()}, {"components", {img}}}}}},
                     {{"name", "off"}, {"active", false}, {"rect", Box(0, 0, 50, 50)}, {"components", {img}}},
                     {{"name", "clear"},
                      {"rect", Box(0, 0, 50, 50)},
                      {"components", {{{"type", "Image"}, {"color", "#FFFFFF00"}}}}},
                     {{"name", "viewport"},
                      {"rect", Box(1000, 100, 200, 200)},
                      {"components", {{{"type", "RectMask2D"}}}},
                      {"children",
                       {
                           {{"name", "inside"}, {"rect", Box(10, 10, 50, 50)}, {"components", {img}}},
                           {{"name", "partial"}, {"rect", Box(150, 150, 100, 100)}, {"components", {img}}},
                           {{"name", "outside"}, {"rect", Box(400, 0, 50, 50)}, {"components", {img}}},
                       }}},
                     {{"name", "after"}, {"rect", Box(0, 1000, 40, 40)}, {"components", {img}}},
                 }}},
               // Listed later but sorted lower: drawn first.
               {{"name", "Backdrop"},
                {"rect", json::object()},
                {"components", {{{"type", "Canvas"}, {"sortingOrder", 0}}}},
                {"children",
                 {{{"name", "fill"},
                   {"rect", {{"anchors", {0, 0, 1, 1}}, {"sizeDelta", {0, 0}}}},
                   {"components", {{{"type", "Image"}, {"color", "#102030FF"}}}}}}}},
           }}};
}

class UiDraw : public ::testing::Test {
 protected:
  void Load(const json& scene) {
    // The backend has to be attached before the first frame, since the UI is not collected without
    // one.
    world_.Get<Renderer>().AttachBackend(std::make_unique<CaptureBackend>(got_));
    SceneManager::RegisterScene("UiDraw", scene);
    SceneManager::LoadScene("UiDraw");
    // One frame runs between LoadScene and the first look at the error text or the captured lists.
    Frame();
    ASSERT_TRUE(world_.Get<SceneManager>().lastError().empty()) << world_.Get<SceneManager>().lastError();
  }
  // Without arguments the screen keeps its current size, so a test can step again after a change
  // without repeating it.
  void Frame(int w = 0, int h = 0) {
    if (w > 0) {
      world_.screen().width = w;
      world_.screen().height = h;
    }
    world_.Step(1.0 / 60);
  }
  const RectTransform& Rt(const char* path) {
    // The path must name an existing object that has a "rect" entry. The cast is to a reference,
    // so an object with another kind of transform throws std::bad_cast instead of yielding null.
    return dynamic_cast<const RectTransform&>(world_.FindByPath(path)->transform());
  }

  // Declared before world_ and so destroyed after it, which keeps the backend's reference valid
  // for as long as the world lives.
  Captured got_;
  World world_;
};

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3);
  EXPECT_NEAR(r.y, y, 1e-3);
  EXPECT_NEAR(r.width, w, 1e-3);
  EXPECT_NEAR(r.height, h, 1e-3);
}

TEST_F(UiDraw, CanvasesBecomeQuadsAndTextsInDrawOrderAtEveryWindowSize) {
  Load(HudScene());
  using K = UiDrawList::Kind;
  // backdrop, bar, label, faded icon, inside, partial, after: hidden, inactive, transparent and
  // masked-away elements draw nothing.
  struct Case {
    int w, h;
    float k;  // screen pixels per canvas unit
  };
  // One loaded scene is drawn at both sizes. The factors are 1920 / 1920 = 1 and 1280 / 1920 =
  // 2/3, and positions, sizes and the font size all scale by them.
  for (const Case c : {Case{1920, 1080, 1}, Case{1280, 720, 2.0f / 3}}) {
    SCOPED_TRACE(c.w);
    Frame(c.w, c.h);
    ASSERT_EQ(got_.ui.size(), 7u);
    // Taken inside the loop, after the frame that fills the list for this window size.
    const auto& ui = got_.ui;
    const float k = c.k, W = static_cast<float>(c.w), H = static_cast<float>(c.h);

    // The backdrop comes first because its sorting order 0 is below the HUD's 1, and its stretched
    // anchors make it cover the whole window.
    ExpectRect(ui[0].rect, 0, 0, W, H);
    EXPECT_FLOAT_EQ(ui[0].color.b, 0x30 / 255.0f);
    EXPECT_EQ(ui[0].fill.method, QuadFillMethod::None);

    EXPECT_EQ(ui[1].kind, K::Quad);
    // The rect is the full bar even though half of it is filled. The fill travels beside it as
    // method, amount and origin, and is applied later.
    ExpectRect(ui[1].rect, 100 * k, 50 * k, 400 * k, 40 * k);
    EXPECT_EQ(ui[1].sprite, "bar");
    EXPECT_EQ(ui[1].fill.method, QuadFillMethod::Horizontal);
    EXPECT_FLOAT_EQ(ui[1].fill.amount, 0.5f);
    EXPECT_EQ(ui[1].fill.origin, 1);
    EXPECT_TRUE(ui[1].grey);
    EXPECT_NEAR(ui[1].color.a, 0xCC / 255.0f, 1e-4);
    // A clip of -1 means not clipped; other values index the list of clip rects.
    EXPECT_EQ(ui[1].clip, -1);

    EXPECT_EQ(ui[2].kind, K::Text);
    // The label hangs from the middle of the top edge: its top is 20 units down and it is 80 tall,
    // so its bottom is at H - 100 units, and half its width of 600 lies to the left of the centre.
    ExpectRect(ui[2].rect, W / 2 - 300 * k, H - 100 * k, 600 * k, 80 * k);
    EXPECT_EQ(ui[2].text, "Score 120");
    EXPECT_NEAR(ui[2].size, 40 * k, 1e-3);
    EXPECT_EQ(ui[2].align, TextAnchor::UpperRight);
    EXPECT_TRUE(ui[2].bold);

    ExpectRect(ui[3].rect, 300 * k, 300 * k, 100 * k, 100 * k);
    // The image sets no colour of its own, so what arrives is the group's alpha of 0.5.
    EXPECT_FLOAT_EQ(ui[3].color.a, 0.5f);
    EXPECT_FALSE(ui[3].grey);

    // The mask cuts its children; the partly outside one keeps its own rect for the GPU to cut.
    ASSERT_GE(ui[4].clip, 0);
    // The clip rect is in screen pixels like the quads, so it scales too. It ends at 1000 + 200 =
    // 1200 units: "partial" spans 1150 to 1250 and crosses it, while "outside" starts at 1400 and
    // is dropped.
    ExpectRect(got_.clips[static_cast<std::size_t>(ui[4].clip)], 1000 * k, 100 * k, 200 * k, 200 * k);
    ExpectRect(ui[4].rect, 1010 * k, 110 * k, 50 * k, 50 * k);
    EXPECT_EQ(ui[5].clip, ui[4].clip);
    ExpectRect(ui[5].rect, 1150 * k, 250 * k, 100 * k, 100 * k);
    // Leaving the mask's subtree ends the cut.
    EXPECT_EQ(ui[6].clip, -1);
    ExpectRect(ui[6].rect, 0, 1000 * k, 40 * k, 40 * k);
  }

  // Parts that come and go at run time: an object first shown, a mask taken away, a group added,
  // a nested canvas switched off.
  world_.FindByPath("HUD/off")->SetActive(true);
  // With the mask gone, "outside" is drawn again and its siblings lose their clip. "inside" and
  // "partial" stay in the list.
  DestroyImmediate(world_.FindByPath("HUD/viewport")->GetComponent<RectMask2D>());
  // The two components added here each take one element away: the zero alpha hides "after", and
  // the disabled nested canvas hides the icon under "faded". Together with "off" and "outside"
  // coming in, the count is 7 - 2 + 2 = 7.
  world_.FindByPath("HUD/after")->AddComponent<CanvasGroup>()->SetAlpha(0);
  world_.FindByPath("HUD/faded")->AddComponent<Canvas>()->SetEnabled(false);
  Frame(1920, 1080);
  ASSERT_EQ(got_.ui.size(), 7u);  // backdrop, bar, label, off, inside, partial, outside
  ExpectRect(got_.ui[3].rect, 0, 0, 50, 50);
  for (std::size_t i = 4; i < 7; ++i) EXPECT_EQ(got_.ui[i].clip, -1);
  ExpectRect(got_.ui[6].rect, 1400, 100, 50, 50);
}

TEST_F(UiDraw, RectsMatchThePointersLayoutOnAnyAspectAndFollowChanges) {
  Load(HudScene());
  // A square window differs from the 16:9 reference, so a layout that scaled by width alone or
  // height alone would no longer agree with the pointer's.
  Frame(1000, 1000);
  ASSERT_EQ(got_.ui.size(), 7u);
  // The expected rects come from UIMath and not from written numbers: what is drawn and what the
  // pointer hits must be the same place.
  const Rect bar = UIMath::ScreenRect(Rt("HUD/bar"), 1000, 1000);
  ExpectRect(got_.ui[1].rect, bar.x, bar.y, bar.width, bar.height);
  const Rect label = UIMath::ScreenRect(Rt("HUD/label"), 1000, 1000);
  ExpectRect(got_.ui[2].rect, label.x, label.y, label.width, label.height);
  const float k = UIMath::ScaleFactor(1000, 1000, {1920, 1080}, 0.5f);
  EXPECT_NEAR(got_.ui[2].size, 40 * k, 1e-3);

  // Fading a group and hiding a panel show up on the next frame.
  world_.FindByPath("HUD/faded")->GetComponent<CanvasGroup>()->SetAlpha(0.25f);
  // Hiding the panel removes "inside" and "partial", and raising the alpha of "hidden" brings its
  // icon in: 7 - 2 + 1 = 6.
  world_.FindByPath("HUD/viewport")->SetActive(false);
  world_.FindByPath("HUD/hidden")->GetComponent<CanvasGroup>()->SetAlpha(1);
  Frame();
  ASSERT_EQ(got_.ui.size(), 6u);  // backdrop, bar, label, faded icon, hidden icon, after
  EXPECT_FLOAT_EQ(got_.ui[3].color.a, 0.25f);
  EXPECT_FLOAT_EQ(got_.ui[4].color.a, 1.0f);
  // The panel held the scene's only mask, so no clip may linger.
  for (const auto& c : got_.ui) EXPECT_EQ(c.clip, -1);
}

TEST_F(UiDraw, BestFitTextShrinksToItsBoxAndPreserveAspectKeepsTheSpriteShape) {
  FontAtlas fonts;
  ASSERT_TRUE(fonts.Load());
  SpriteAtlas sprites;
  ASSERT_TRUE(sprites.LoadFrom(json::parse(R"({"width": 4, "height": 4, "sprites": {
      "wide": {"x": 0, "y": 0, "w": 4, "h": 2}}})"),
                               std::vector<std::uint8_t>(4 * 4 * 4, 255), 4, 4, "test"));
  // Best fit needs glyph widths and aspect needs sprite sizes, so both atlases are handed over
  // before Load, which already runs the first frame.
  world_.Get<Renderer>().uiBridge().SetMetrics(&fonts, &sprites);
  // The name is the first 8 characters of the text, so the two long texts share one; the results
  // are therefore read by index and not by path.
  auto fit = [](const std::string& text, float w, float h) {
    return json{{"name", text.substr(0, 8)},
                {"rect", Box(0, 0, w, h)},
                {"components",
                 {{{"type", "Text"}, {"text", text}, {"bestFit", true}, {"minSize", 10}, {"maxSize", 120}}}}};
  };
  const std::string longText = "A rather long sentence that has to wrap over several lines";
  // The picture gives no anchors or pivot and is expected around the middle of the canvas. Its 4x2
  // sprite fits a 200x200 box at 200x100, which puts the corner at 960 - 100 and 540 - 50.
  json children = {
      fit("Go", 400, 300),       // room to spare: the largest size
      fit("Headline", 400, 60),  // one line bounded by the height
      fit(longText, 400, 200),   // wrapped lines share the height
      fit(longText, 40, 20),     // cannot fit at all: the smallest size
      {{"name", "pic"},
       {"rect", {{"anchoredPosition", {0, 0}}, {"sizeDelta", {200, 200}}}},
       {"components", {{{"type", "Image"}, {"sprite", "wide"}, {"preserveAspect", true}}}}},
  };
  Load({{"objects",
         {{{"name", "UI"},
           {"rect", json::object()},
           {"components", {{{"type", "Canvas"}}}},
           {"children", children}}}}});
  ASSERT_EQ(got_.ui.size(), 5u);
  // The first and fourth texts show the two limits: size stops at maxSize even with room left, and
  // at minSize even when the text still overflows.
  EXPECT_FLOAT_EQ(got_.ui[0].size, 120);
  EXPECT_FLOAT_EQ(got_.ui[3].size, 10);
  for (std::size_t i : {1u, 2u}) {
    SCOPED_TRACE(i);
    const auto& c = got_.ui[i];
    EXPECT_GT(c.size, 10);
    EXPECT_LT(c.size, 120);
    // Every glyph lands inside the box, and one size up would not fit its lines.
    std::vector<FontAtlas::PlacedGlyph> glyphs;
    // Lays the text out again with the captured size, rect and alignment and with wrapping on, to
    // see where the glyphs really land.
    fonts.Layout(c.text, c.size, c.rect, c.align, c.bold, true, glyphs);
    ASSERT_FALSE(glyphs.empty());
    for (const auto& g : glyphs) {
      // Half a pixel of slack on all sides, because glyph boxes may reach slightly past the line
      // they belong to.
      EXPECT_GE(g.quad.x, c.rect.x - 0.5f);
      EXPECT_LE(g.quad.x + g.quad.width, c.rect.x + c.rect.width + 0.5f);
      EXPECT_GE(g.quad.y, c.rect.y - 0.5f);
      EXPECT_LE(g.quad.y + g.quad.height, c.rect.y + c.rect.height + 0.5f);
    }
  }
  // The next size up has a line taller than the 60 pixel box, so the chosen size is the largest
  // that fits and not merely one that does.
  EXPECT_GT(fonts.LineHeight(got_.ui[1].size + 1, false), 60);
  // Several lines at a smaller size than the single line in a box of a third of the height.
  EXPECT_LT(got_.ui[2].size, got_.ui[1].size * 200 / 60);
  // Keeps the wrapped text from being needlessly small: its line height must be above 200 / 6,
  // about 33 pixels.
  EXPECT_GT(fonts.LineHeight(got_.ui[2].size, false) * 2, 200 / 3.0f);

  // A 2:1 sprite in a square box: full width, half height, centred on the pivot.
  ExpectRect(got_.ui[4].rect, 960 - 100, 540 - 50, 200, 100);
}

TEST_F(UiDraw, WorldSpriteTextMeshAndParticlesBecomeBillboards) {
  SpriteAtlas sprites;
  ASSERT_TRUE(sprites.LoadFrom(json::parse(R"({"width": 4, "height": 4, "sprites": {
      "wide": {"x": 0, "y": 0, "w": 4, "h": 2}}})"),
                               std::vector<std::uint8_t>(4 * 4 * 4, 255), 4, 4, "test"));
  // No font metrics are given, as only the sprite's size in texels is needed here.
  world_.Get<Renderer>().uiBridge().SetMetrics(nullptr, &sprites);
  Load(json::parse(R"({"objects": [
    {"name": "front", "transform": {"position": [1, 2, 3], "scale": [50, 50, 1]},
     "components": [{"type": "SpriteRenderer", "sprite": "wide", "flipX": true, "sortingOrder": 5,
                     "color": "#FFFFFF80"}]},
    {"name": "back", "transform": {"position": [0, 0, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "wide", "sortingOrder": -1}]},
    {"name": "gone", "active": false, "components": [{"type": "SpriteRenderer", "sprite": "wide"}]},
    {"name": "sign", "transform": {"position": [0, 5, 0], "scale": [2, 2, 2]},
     "components": [{"type": "TextMesh", "text": "RECORD!", "anchor": 4, "characterSize": 0.25,
                     "fontSize": 20, "color": "#FFE066FF"}]},
    {"name": "sparks", "components": [{"type": "ParticleSystem", "playOnAwake": false, "startSize": 0.3,
                                       "startSpeed": 0}]}
  ]})"));
  // Automatic play is off, so exactly these three particles exist, and the frame after it puts
  // them into the lists.
  world_.FindByPath("sparks")->GetComponent<ParticleSystem>()->Emit(3);
  Frame();

  // Two sprites and three particles; the inactive "gone" adds none. The particles come after the
  // sprites.
  ASSERT_EQ(got_.billboards.size(), 5u);
  // Lower sorting order first, whatever the scene order.
  EXPECT_FLOAT_EQ(got_.billboards[0].size.x, 0.04f);
  // The 4x2 texel sprite at scale 1 measures 0.04 by 0.02, a hundredth of a unit per texel. The
  // front one is scaled by 50, which gives 2 by 1, and its flip appears as a negative width.
  EXPECT_FLOAT_EQ(got_.billboards[0].size.y, 0.02f);
  const auto& front = got_.billboards[1];
  EXPECT_EQ(front.sprite, "wide");
  EXPECT_FLOAT_EQ(front.position.z, 3);
  EXPECT_FLOAT_EQ(front.size.x, -2);  // mirrored
  EXPECT_FLOAT_EQ(front.size.y, 1);
  EXPECT_NEAR(front.color.a, 0x80 / 255.0f, 1e-4);
  for (std::size_t i = 2; i < 5; ++i) {
    // Particles name no sprite, which is how the loop tells them from the sprites before them.
    EXPECT_TRUE(got_.billboards[i].sprite.empty());
    EXPECT_FLOAT_EQ(got_.billboards[i].size.x, 0.3f);
  }
  ASSERT_EQ(got_.texts.size(), 1u);
  EXPECT_EQ(got_.texts[0].text, "RECORD!");
  // Character size times font size over ten, times the object's scale: 0.25 * 20 / 10 * 2 = 1.
  EXPECT_FLOAT_EQ(got_.texts[0].lineHeight, 0.25f * 20 / 10 * 2);
  // The scene file gives the anchor as the number 4, which has to arrive as the centre of the
  // text.
  EXPECT_EQ(got_.texts[0].align, TextAnchor::MiddleCenter);
  EXPECT_FLOAT_EQ(got_.texts[0].position.y, 5);

  // The sources are kept as they are switched on and off, destroyed or added.
  world_.FindByPath("front")->GetComponent<SpriteRenderer>()->SetEnabled(false);
  world_.FindByPath("gone")->SetActive(true);
  DestroyImmediate(world_.FindByPath("sign"));
  world_.FindByPath("sparks")->SetActive(false);
  // This object comes from no scene file, so it shows that sources are found when added at run
  // time and not only on load.
  GameObject* late = GameObject::Create("late");
  late->transform().SetPosition({7, 0, 0});
  auto* lateSprite = late->AddComponent<SpriteRenderer>();
  lateSprite->SetSprite("wide");
  lateSprite->SetSortingOrder(-5);
  Frame();
  // Two sprites that were there plus the late one. Switching off "sparks" removes its three
  // particles, and the order is -5, then -1, then "gone", which sets none.
  ASSERT_EQ(got_.billboards.size(), 3u);
  EXPECT_FLOAT_EQ(got_.billboards[0].position.x, 7) << "added at run time, lowest sorting order";
  EXPECT_FLOAT_EQ(got_.billboards[1].size.x, 0.04f) << "back";
  EXPECT_FLOAT_EQ(got_.billboards[2].size.x, 0.04f) << "gone, now active";
  EXPECT_TRUE(got_.texts.empty());
}

TEST_F(UiDraw, WeatherFadesOutNearTheCamera) {
  Load(json::parse(R"({"objects": [
    {"name": "cam", "components": [{"type": "Camera"}]},
    {"name": "near", "transform": {"position": [0, 0, 1.5]},
     "components": [{"type": "ParticleSystem", "playOnAwake": false, "startSpeed": 0, "nearFadeDistance": 6}]},
    {"name": "far", "transform": {"position": [0, 0, 12]},
     "components": [{"type": "ParticleSystem", "playOnAwake": false, "startSpeed": 0, "nearFadeDistance": 6}]},
    {"name": "lens", "transform": {"position": [0, 0, 0]},
     "components": [{"type": "ParticleSystem", "playOnAwake": false, "startSpeed": 0, "nearFadeDistance": 6}]},
    {"name": "sparks", "transform": {"position": [0, 0, 1.5]},
     "components": [{"type": "ParticleSystem", "playOnAwake": false, "startSpeed": 0}]}
  ]})"));
  // One particle each with no start speed, so it stays at its emitter and the emitter's z is its
  // distance from the camera.
  for (const char* name : {"near", "far", "lens", "sparks"})
    world_.FindByPath(name)->GetComponent<ParticleSystem>()->Emit(1);
  Frame();
  // The flake on the lens is dropped; the others keep their order.
  ASSERT_EQ(got_.billboards.size(), 3u);
  // The fade is the square of distance over fade distance: 1.5 / 6 = 0.25, squared 0.0625. At
  // distance 0 it is zero and the particle is left out; at 12, beyond 6, it is held at 1.
  EXPECT_NEAR(got_.billboards[0].color.a, (1.5f / 6) * (1.5f / 6), 1e-3) << "faded near the camera";
  EXPECT_FLOAT_EQ(got_.billboards[1].color.a, 1) << "beyond the fade distance";
  EXPECT_FLOAT_EQ(got_.billboards[2].color.a, 1) << "an emitter without a fade distance";
}

TEST(UiDrawHeadless, WithoutABackendNothingIsWalked) {
  // Starts at a value the list cannot have by accident, so the test also fails if the handler is
  // never called.
  std::size_t seen = 99;
  World world;
  SceneManager::RegisterScene("UiDraw", HudScene());
  SceneManager::LoadScene("UiDraw");
  // Building the lists is still announced without a backend; the handler must find the UI part
  // empty although the scene has visible elements.
  world.Get<Renderer>().onBuildDrawLists.Add([&](Renderer& r) { seen = r.ui().commands().size(); });
  world.Step(1.0 / 60);
  EXPECT_EQ(seen, 0u);
}

// --- the window player under a virtual X server ---

namespace fs = std::filesystem;

struct Shot {
  int w = 0, h = 0;
  // Three bytes per pixel, row by row. at() does no range check, so x and y must lie within w and
  // h.
  std::vector<unsigned char> rgb;
  // y counts from the top row, as in the file.
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
  // Share of the pixels in [x0, x1) x [y0, y1) that pass `test`.
  template <typename F>
  double Share(int x0, int y0, int x1, int y1, F test) const {
    // The upper bounds are exclusive and an empty region gives 0 instead of dividing by zero. With
    // 30 of 40 pixels passing, the result is 0.75.
    long hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) hit += test(at(x, y)) ? 1 : 0;
    return all ? static_cast<double>(hit) / static_cast<double>(all) : 0;
  }
};

TEST(UiDrawScreenshot, HudAndWorldSpriteAreDrawnOverTheScene) {
  if (!testsupport::VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed";
  const fs::path dir = fs::temp_directory_path() / ("torbakk_uidraw_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path png = dir / "hud.png";
  const testsupport::VirtualDisplay display;
  // Runs the real program for ten frames with a data directory of its own, and keeps its exit code
  // for the checks after the clean-up.
  const int rc = display.Run({TORBAKK_BINARY, "play", "--data-dir", (dir / "data").string(), "--scene",
                              "UiDrawTest", "--screenshot", png.string(), "--frames", "10"});
  Shot img;
  int n = 0;
  // The image is read only after a successful run. The 3 asks for RGB whatever the file holds, and
  // a file that cannot be read gives null, which leaves the width at 0 and fails the size check.
  unsigned char* data = rc == 0 ? stbi_load(png.c_str(), &img.w, &img.h, &n, 3) : nullptr;
  if (data) {
    img.rgb.assign(data, data + static_cast<std::size_t>(img.w) * img.h * 3);
    stbi_image_free(data);
  }
  // The files are removed before the first ASSERT, which would return early, so a failed run
  // leaves nothing behind.
  fs::remove_all(dir);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 720);

  // Reference layout (1920x1080) at two thirds.
  auto px = [](float ref) { return static_cast<int>(ref * 2 / 3); };
  // The colour tests accept wide ranges, because shading, filtering and blended edges shift the
  // exact values.
  auto yellow = [](const unsigned char* p) { return p[0] > 200 && p[1] > 140 && p[2] < 110; };
  auto white = [](const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; };
  auto green = [](const unsigned char* p) { return p[1] > p[0] + 80 && p[1] > p[2] + 40; };
  auto dark = [](const unsigned char* p) { return p[0] + p[1] + p[2] < 150; };

  // The sky right of the panel is blue; the panel (top left, 720x200 at 40,40) is not.
  const unsigned char* sky = img.at(620, px(100));
  EXPECT_GT(sky[2], sky[0] + 40);
  long diff = 0, samples = 0;
  for (int y = px(50); y < px(230); y += 2) {
    // Column 620 lies right of the panel, which ends at (40 + 720) * 2 / 3, about 506. Comparing
    // within one row keeps the sky's change with height out of the sum.
    const unsigned char* s = img.at(620, y);
    for (int x = px(50); x < px(750); x += 2, ++samples) {
      const unsigned char* p = img.at(x, y);
      diff += std::abs(p[0] - s[0]) + std::abs(p[1] - s[1]) + std::abs(p[2] - s[2]);
    }
  }
  // The mean is over the three channels added together, so its largest possible value is 765.
  EXPECT_GT(diff / samples, 120) << "panel region looks like the sky";
  EXPECT_GT(img.Share(px(75), px(70), px(215), px(210), yellow), 0.4) << "no coin in the panel";
  // Letters cover little of their box, so a small share of white is already enough to prove the
  // text.
  EXPECT_GT(img.Share(px(260), px(90), px(740), px(190), white), 0.08) << "no label text";

  // Fuel bar at 60 %: green on the left of the fill, the dark track beyond it.
  const int barTop = 720 - px(60 + 70 - 8), barBottom = 720 - px(60 + 8);
  // Image rows count from the top and canvas units from the bottom, hence the 720 - px(...) for
  // the bar's edges: 639 and 675. Two rows are left off at both ends to stay clear of the blended
  // border.
  EXPECT_GT(img.Share(px(520), barTop + 2, px(850), barBottom - 2, green), 0.9);
  EXPECT_GT(img.Share(px(1100), barTop + 2, px(1400), barBottom - 2, dark), 0.9);
  // The radial gauge (top right) is 70 % full, clockwise from the top: its upper left is empty.
  EXPECT_GT(img.Share(px(1760), px(50), px(1860), px(100), yellow), 0.2);
  // Seventy percent of a turn is 252 degrees. The upper-left quadrant begins at 270 degrees
  // clockwise from the top, so it must hold almost no yellow.
  EXPECT_LT(img.Share(px(1720), px(60), px(1780), px(100), yellow), 0.05);

  // The ticker's mask (360 wide at 40,160) cuts its 700 wide stripe and its overlong text.
  const int stripeTop = 720 - px(180) + 2, stripeBottom = 720 - px(164) - 2;
  EXPECT_GT(img.Share(px(60), stripeTop, px(380), stripeBottom, yellow), 0.9);
  // The mask ends at 40 + 360 = 400 units, while the uncut stripe would reach 740; this region
  // lies between the two. The white check below does the same for the text.
  EXPECT_LT(img.Share(px(420), stripeTop, px(700), stripeBottom, yellow), 0.02);
  EXPECT_LT(img.Share(px(420), 720 - px(220), px(900), 720 - px(180), white), 0.01);

  // The world-space coin floats over the horizon; the hidden popup shades nothing.
  EXPECT_GT(img.Share(740, 165, 815, 240, yellow), 0.5);
  // A popup that was drawn by mistake would darken this ground pixel, so green must stay well
  // above red and blue.
  const unsigned char* ground = img.at(900, 500);
  EXPECT_GT(ground[1], ground[0] + 40);
  EXPECT_GT(ground[1], ground[2] + 80);
}

}  // namespace

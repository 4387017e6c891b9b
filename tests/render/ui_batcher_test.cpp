/*
 * Checks how a UI draw list becomes triangles and batches, and how the font atlas rasterises,
 * measures and lays out text. The batcher tests record quads in a UiDrawList, pass it to
 * UiBatcher::Build and then read vertices() and batches(), where a plain quad is six vertices and
 * a nine-slice is nine such groups. Shapes are mostly judged by total triangle area together with
 * the bounding box, so the tests do not depend on the order of a quad's corners. The y axis points
 * up throughout. The font tests share one loaded atlas, and are skipped when it cannot be loaded.
 */
#include "engine/render/ui_batcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/font_atlas.h"
#include "engine/render/sprite_atlas.h"

namespace {

using engine::QuadFillMethod;
using engine::Rect;
using engine::UiBatcher;
using engine::UiDrawList;

// Adds up half the absolute cross product of each vertex triple, so winding does not matter. For
// (0,0), (10,0), (0,4) that is |10 * 4 - 0 * 0| / 2 = 20. Overlapping triangles count twice, which
// means a fill that covers some part twice is caught as too large.
float Area(const std::vector<UiBatcher::Vertex>& v) {
  float a = 0;
  for (std::size_t i = 0; i + 2 < v.size(); i += 3)
    a += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) -
                   (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) *
         0.5f;
  return a;
}

// Starts inside out, so the first vertex sets all four edges. With no vertices it stays inverted
// and matches no real extent.
struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Box Extent(const std::vector<UiBatcher::Vertex>& v) {
  Box b;
  for (auto& p : v) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x),
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

TEST(UiBatcherFills, CoverTheExpectedPartOfTheRect) {
  // The rect is x, y, width, height and so spans x 100 to 300 and y 50 to 150. The extents in the
  // cases are the two corners instead.
  const Rect r{100, 50, 200, 100};  // area 20000
  struct Case {
    const char* name;
    QuadFillMethod method;
    float amount;
    int origin;
    bool clockwise;
    float area;
    Box extent;
  };
  // Origin 0 is left for horizontal, bottom for vertical and bottom for radial fills; 1 is right
  // or top for the straight ones, and 2 is the top for radial. A quarter from the left keeps 0.25
  // * 200 = 50 pixels of width, hence x 100 to 150 and area 50 * 100 = 5000. Three tenths from the
  // bottom keeps 30 rows, y 50 to 80.
  const Case cases[] = {
      {"horizontal from left", QuadFillMethod::Horizontal, 0.25f, 0, true, 5000, {100, 50, 150, 150}},
      {"horizontal from right", QuadFillMethod::Horizontal, 0.5f, 1, true, 10000, {200, 50, 300, 150}},
      {"vertical from bottom", QuadFillMethod::Vertical, 0.3f, 0, true, 6000, {100, 50, 300, 80}},
      {"vertical from top", QuadFillMethod::Vertical, 0.5f, 1, true, 10000, {100, 100, 300, 150}},
      // From the top, clockwise: the quarter is the top-right quadrant.
      {"radial quarter", QuadFillMethod::Radial360, 0.25f, 2, true, 5000, {200, 100, 300, 150}},
      // From the bottom, counter-clockwise: the bottom-right quadrant.
      {"radial quarter ccw", QuadFillMethod::Radial360, 0.25f, 0, false, 5000, {200, 50, 300, 100}},
      {"radial half", QuadFillMethod::Radial360, 0.5f, 2, true, 10000, {200, 50, 300, 150}},
      {"radial full", QuadFillMethod::Radial360, 1.0f, 1, true, 20000, {100, 50, 300, 150}},
      {"amount above one clamps", QuadFillMethod::Horizontal, 3.0f, 0, true, 20000, {100, 50, 300, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiDrawList list;
    list.AddQuad(r, {1, 1, 1, 1}, {}, {c.method, c.amount, c.origin, c.clockwise});
    // Quads without a sprite name need neither the font nor the sprite atlas, so both pointers may
    // be null here.
    UiBatcher b(nullptr, nullptr);
    b.Build(list);
    // Area and extent are needed together: the area alone would accept the right amount filled
    // from the wrong side, the extent alone a shape with a gap.
    EXPECT_NEAR(Area(b.vertices()), c.area, 1.0f);
    Box e = Extent(b.vertices());
    EXPECT_NEAR(e.x0, c.extent.x0, 0.01f);
    EXPECT_NEAR(e.y0, c.extent.y0, 0.01f);
    EXPECT_NEAR(e.x1, c.extent.x1, 0.01f);
    EXPECT_NEAR(e.y1, c.extent.y1, 0.01f);
  }
  UiDrawList empty;
  // An amount of zero must emit no vertices at all, not triangles of zero area.
  empty.AddQuad(r, {1, 1, 1, 1}, {}, {QuadFillMethod::Radial360, 0, 0, true});
  UiBatcher b(nullptr, nullptr);
  b.Build(empty);
  EXPECT_TRUE(b.vertices().empty());
}

TEST(UiBatcher, SplitsBatchesAtClipChangesAndMarksGreyAndSprites) {
  // The border is what decides the shape: "dot" has none and becomes one quad, "panel" has one and
  // becomes a nine-slice.
  nlohmann::json index = {{"sprites",
                           {{"dot", {{"x", 0}, {"y", 0}, {"w", 2}, {"h", 2}}},
                            {"panel", {{"x", 0}, {"y", 0}, {"w", 4}, {"h", 4}, {"border", {1, 1, 1, 1}}}}}}};
  engine::SpriteAtlas atlas;
  ASSERT_TRUE(atlas.LoadFrom(index, std::vector<std::uint8_t>(4 * 4 * 4, 255), 4, 4, "test"));
  UiDrawList list;
  // The expected batches follow from this order: the plain quad, then dot and panel together under
  // the clip, then the quad drawn after the clip is cleared. The first and last could share a
  // state, but merging them would move one past the clipped sprites.
  list.AddQuad({0, 0, 10, 10}, {1, 0, 0, 1});
  list.SetClip({0, 0, 50, 50});
  list.AddQuad({0, 0, 10, 10}, {1, 1, 1, 1}, "dot", {}, true);
  list.AddQuad({0, 0, 100, 40}, {1, 1, 1, 1}, "panel");
  list.ClearClip();
  list.AddQuad({0, 0, 10, 10}, {1, 1, 1, 1}, "missing");
  UiBatcher b(nullptr, &atlas);
  b.Build(list);
  ASSERT_EQ(b.batches().size(), 3u);
  EXPECT_FALSE(b.batches()[0].clipped);
  EXPECT_TRUE(b.batches()[1].clipped);
  EXPECT_EQ(b.batches()[1].clip.width, 50);
  EXPECT_EQ(b.batches()[1].count, 6u + 9 * 6u);  // a quad, then a nine-slice
  const auto& v = b.vertices();
  EXPECT_EQ(v[0].texture, UiBatcher::kNone);
  // Vertices 0 to 5 belong to the plain quad, 6 to 11 to the dot, and the panel starts at 12.
  EXPECT_EQ(v[6].texture, UiBatcher::kSprite);
  // Grey is carried by the vertex, which lets the grey dot and the coloured panel stay in one
  // batch.
  EXPECT_EQ(v[6].grey, 1);
  EXPECT_EQ(v[12].grey, 0);
  EXPECT_EQ(v.back().texture, UiBatcher::kNone);  // unknown sprite: plain colour
  // Each batch samples one kind of texture, which every one of its vertices carries.
  for (const auto& batch : b.batches())
    for (std::uint32_t i = batch.first; i < batch.first + batch.count; ++i)
      EXPECT_EQ(v[i].texture, batch.texture) << "vertex " << i;
  EXPECT_EQ(b.batches()[1].texture, UiBatcher::kSprite);
  // Nine-slice corners keep their pixel size: the first corner is 1x1.
  EXPECT_NEAR(Area({v[12], v[13], v[14], v[15], v[16], v[17]}), 1.0f, 1e-4);
}

TEST(UiBatcher, SplitsAClipsRunAtEachChangeOfTextureKindInDrawOrder) {
  nlohmann::json index = {{"sprites", {{"dot", {{"x", 0}, {"y", 0}, {"w", 2}, {"h", 2}}}}}};
  engine::SpriteAtlas atlas;
  ASSERT_TRUE(atlas.LoadFrom(index, std::vector<std::uint8_t>(2 * 2 * 4, 255), 2, 2, "test"));
  UiDrawList list;
  list.SetClip({0, 0, 50, 50});
  // These two neighbours share clip and texture kind, so they merge into one batch of 12 vertices.
  // The later plain quad cannot join them, as it must be painted over the sprite.
  list.AddQuad({0, 0, 10, 10}, {1, 1, 1, 1});
  list.AddQuad({0, 0, 10, 10}, {1, 1, 1, 1});
  list.AddQuad({5, 5, 10, 10}, {1, 1, 1, 1}, "dot");
  list.AddQuad({0, 0, 10, 10}, {1, 1, 1, 1});
  UiBatcher b(nullptr, &atlas);
  b.Build(list);
  // Painter's order stays: plain, sprite, plain again, all under the clip.
  ASSERT_EQ(b.batches().size(), 3u);
  const int kinds[3] = {UiBatcher::kNone, UiBatcher::kSprite, UiBatcher::kNone};
  const std::uint32_t counts[3] = {12, 6, 6};
  // Batches must follow one another without gap or overlap: they start at 0, 12 and 18 and end at
  // 24, the number of vertices.
  std::uint32_t first = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(b.batches()[i].texture, kinds[i]);
    EXPECT_EQ(b.batches()[i].first, first);
    EXPECT_EQ(b.batches()[i].count, counts[i]);
    EXPECT_TRUE(b.batches()[i].clipped);
    EXPECT_EQ(b.batches()[i].clip.width, 50);
    first += counts[i];
  }
  EXPECT_EQ(first, b.vertices().size());
}

// A 16x16 rounded sprite with 4-pixel borders, drawn as buttons and bars are.
struct NineSlice {
  engine::SpriteAtlas atlas;
  // EXPECT is used because the ASSERT macros return from a void function and do not compile in a
  // constructor.
  NineSlice() {
    nlohmann::json index = {
        {"sprites", {{"pill", {{"x", 0}, {"y", 0}, {"w", 16}, {"h", 16}, {"border", {4, 4, 4, 4}}}}}}};
    EXPECT_TRUE(atlas.LoadFrom(index, std::vector<std::uint8_t>(16 * 16 * 4, 255), 16, 16, "test"));
  }
  // A borderScale of 1 draws one border texel as one screen pixel. The vertices are returned by
  // value, since the batcher that holds them ends with this call.
  std::vector<UiBatcher::Vertex> Draw(const Rect& r, float borderScale, engine::QuadFill fill = {}) {
    UiDrawList list;
    list.AddQuad(r, {1, 1, 1, 1}, "pill", fill, false, borderScale);
    UiBatcher b(nullptr, &atlas);
    b.Build(list);
    return b.vertices();
  }
};
// Cuts out the i-th group of six vertices. Piece 0 of a nine-slice is a corner and piece 4 the
// middle. The caller must make sure that i * 6 + 6 does not pass the end, so the tests check the
// vertex count first.
std::vector<UiBatcher::Vertex> Piece(const std::vector<UiBatcher::Vertex>& v, std::size_t i) {
  return {v.begin() + static_cast<long>(i * 6), v.begin() + static_cast<long>(i * 6 + 6)};
}

TEST(UiBatcherNineSlice, CornersFollowTheCanvasScaleAndSurviveFills) {
  NineSlice n;
  // Half the reference size on screen: the 4-pixel corner is 2x2.
  auto v = n.Draw({0, 0, 100, 40}, 0.5f);
  ASSERT_EQ(v.size(), 9 * 6u);
  EXPECT_NEAR(Area(Piece(v, 0)), 4.0f, 1e-3);

  // A bar filled halfway is a shorter nine-slice: round ends, not a cut and stretched sprite.
  v = n.Draw({0, 0, 100, 40}, 1, {QuadFillMethod::Horizontal, 0.5f, 0, true});
  ASSERT_EQ(v.size(), 9 * 6u);
  // Half of 100 pixels. The corner stays 4 * 4 = 16 in area because the fill shortens the rect
  // before it is sliced.
  EXPECT_NEAR(Extent(v).x1, 50.0f, 1e-3);
  EXPECT_NEAR(Area(Piece(v, 0)), 16.0f, 1e-3);
  EXPECT_TRUE(n.Draw({0, 0, 100, 40}, 1, {QuadFillMethod::Horizontal, 0, 0, true}).empty());

  // Shorter than its two 4-pixel caps, a nearly empty bar is cut, not squeezed into a dot: the
  // round start keeps its size and the cut edge samples the sprite where it was cut.
  struct Case {
    int origin;
    float lo, hi, cutU;  // kept span and the sprite column at the cut edge
  };
  // Five of 100 pixels remain, fewer than the 8 that both caps take. From the left, 4 pixels show
  // the start cap and the fifth the first column of the end cap, which begins at texel 12, so the
  // cut samples 13/16. From the right, the 8-pixel shape would begin at 92 and is cut at 95, 3
  // texels into the left cap: 3/16.
  for (Case k : {Case{0, 0, 5, 13.0f / 16}, Case{1, 95, 100, 3.0f / 16}}) {
    SCOPED_TRACE(k.origin);
    v = n.Draw({0, 0, 100, 40}, 1, {QuadFillMethod::Horizontal, 0.05f, k.origin, true});
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(Extent(v).x0, k.lo, 1e-3);
    EXPECT_NEAR(Extent(v).x1, k.hi, 1e-3);
    // Only an uncut corner has an area of 16: the cut cap's corners are 1x4 pixels and the pieces
    // between corners are 32 tall.
    int wholeCorners = 0;
    for (std::size_t i = 0; i < v.size() / 6; ++i) wholeCorners += std::fabs(Area(Piece(v, i)) - 16) < 1e-3;
    EXPECT_EQ(wholeCorners, 2) << "both corners of the round end keep their 4x4 size";
    for (const auto& p : v) {
      // Picks the vertices on the cut edge, which is the high side when filling from the left and
      // the low side when filling from the right.
      if (std::fabs(p.x - (k.origin == 0 ? k.hi : k.lo)) < 1e-3) {
        EXPECT_NEAR(p.u, k.cutU, 1e-4);
      }
    }
  }
}

TEST(UiBatcherNineSlice, ASqueezedMiddleSamplesNoMoreThanItShows) {
  NineSlice n;
  // 9 pixels tall with 4-pixel borders: the middle row is one pixel high. Sampling all 8 texels
  // of the sprite's middle into it minifies, and the blurred level shows as a line.
  const auto v = n.Draw({0, 0, 100, 9}, 1);
  ASSERT_EQ(v.size(), 9 * 6u);
  const auto mid = Piece(v, 4);
  float vMin = 1, vMax = 0;
  for (const auto& p : mid) vMin = std::min(vMin, p.v), vMax = std::max(vMax, p.v);
  // Multiplying by the sprite's 16 rows turns v into texels. The unreduced middle runs from texel
  // 4 to 12, a span of 8, and would fail here.
  EXPECT_LE((vMax - vMin) * 16, 1.0f + 1e-3f);
  EXPECT_NEAR((vMin + vMax) * 0.5f, 0.5f, 1e-3);  // still the sprite's centre
  // The corners beside it still sample just their own 4-texel border.
  float cMin = 1, cMax = 0;
  for (const auto& p : Piece(v, 0)) cMin = std::min(cMin, p.v), cMax = std::max(cMax, p.v);
  EXPECT_NEAR((cMax - cMin) * 16, 4.0f, 1e-3);
}

class FontFixture : public ::testing::Test {
 protected:
  // Loads once for the whole suite. The tests therefore share this atlas and must not alter it.
  static void SetUpTestSuite() {
    fonts_ = std::make_unique<engine::FontAtlas>();  // shared by the suite; rasterising takes a moment
    loaded_ = fonts_->Load();
  }
  static void TearDownTestSuite() { fonts_.reset(); }
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests may use fonts_ without
    // checking it.
    if (!loaded_) GTEST_SKIP() << "DejaVu fonts are not installed";
  }
  static inline std::unique_ptr<engine::FontAtlas> fonts_;
  static inline bool loaded_ = false;
};

TEST_F(FontFixture, AtlasCoversTheScriptsOfTheConsentTexts) {
  for (const char* s : {"AZaz09", "ÄÖÜßéñçø", "ŁłŞşĞğŐőČč", "ЖжЯяЁё", "ΩωΣσΆά", "€…—“”"}) {
    // The strings are split into code points, since an atlas lookup takes one code point and a
    // bold flag. Regular and bold are separate glyphs and both must exist.
    for (auto cp : engine::DecodeUtf8(s)) {
      EXPECT_NE(fonts_->Find(cp, false), nullptr) << s << " U+" << std::hex << cp;
      EXPECT_NE(fonts_->Find(cp, true), nullptr) << s << " bold U+" << std::hex << cp;
    }
  }
  EXPECT_GT(fonts_->MeasureWidth("Hello", 32, true), fonts_->MeasureWidth("Hello", 32, false));
}

TEST_F(FontFixture, AtlasIsAsTallAsItsGlyphsAndTheirCoordinatesStayOnWholeTexels) {
  const int w = fonts_->width(), h = fonts_->height();
  // The font atlas stores one byte per texel, unlike the four of the sprite atlas.
  ASSERT_EQ(fonts_->pixels().size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  EXPECT_LT(h, w);
  // Clearing the lowest set bit of a power of two leaves zero: 1024 & 1023 is 0, while 1536 & 1535
  // is 1024. Dividing a texel position by such a height and multiplying back gives the same float,
  // which the exact comparisons below rely on.
  EXPECT_EQ(h & (h - 1), 0) << "a power of two keeps the glyphs' coordinates exact";
  int lowest = 0, inked = 0, glyphs = 0;
  for (std::uint32_t cp = 33; cp < 0x500; ++cp) {
    // Even code points are looked up in bold and odd ones in regular, so one walk samples both
    // faces.
    const engine::FontAtlas::Glyph* g = fonts_->Find(cp, cp % 2 == 0);
    // Characters the atlas lacks and glyphs with an empty box have no ink to look for.
    if (!g || g->u1 <= g->u0) continue;
    ++glyphs;
    const float x0 = g->u0 * static_cast<float>(w), y0 = g->v0 * static_cast<float>(h);
    const float y1 = g->v1 * static_cast<float>(h);
    EXPECT_EQ(x0, std::floor(x0)) << cp;
    EXPECT_EQ(y0, std::floor(y0)) << cp;
    lowest = std::max(lowest, static_cast<int>(y1));
    bool ink = false;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1) && !ink; ++y)
      for (int x = static_cast<int>(x0); x < static_cast<int>(g->u1 * static_cast<float>(w)) && !ink; ++x)
        ink = fonts_->pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x)] != 0;
    inked += ink;
  }
  // Guards the loop against passing with next to nothing to check.
  EXPECT_GT(glyphs, 500);
  EXPECT_EQ(inked, glyphs) << "every glyph's box finds its own ink";
  // v1 is the exclusive lower edge, so lowest is the first row after the deepest glyph, and lowest
  // < h means that row exists.
  EXPECT_LT(lowest, h) << "a blank row below the lowest glyph, so filtering reads no clamped edge";
  EXPECT_GT(lowest, h / 2) << "no taller than needed";

  // Uses an atlas of its own, because releasing the pixels of the shared one would take them from
  // the other tests.
  engine::FontAtlas released;
  ASSERT_TRUE(released.Load());
  released.ReleasePixels();
  EXPECT_TRUE(released.pixels().empty());
  EXPECT_TRUE(released.loaded()) << "layout still works from the glyph table";
  EXPECT_EQ(released.height(), h);
  EXPECT_FLOAT_EQ(released.MeasureWidth("Hello", 32, false), fonts_->MeasureWidth("Hello", 32, false));
}

TEST_F(FontFixture, LayoutWrapsAtWordsAndAligns) {
  const Rect r{10, 10, 300, 200};
  std::vector<engine::FontAtlas::PlacedGlyph> one, wrapped, right;
  fonts_->Layout("Drive the truck", 32, r, engine::TextAnchor::UpperLeft, false, true, one);
  fonts_->Layout("Drive the truck up the steep hill and back again before the fuel runs out", 32, r,
                 engine::TextAnchor::UpperLeft, false, true, wrapped);
  fonts_->Layout("Drive", 32, r, engine::TextAnchor::LowerRight, false, true, right);
  ASSERT_FALSE(one.empty());
  // With y pointing up, the top of the text is its largest y and the last wrapped line has the
  // smallest.
  float top = 0, minY = 1e9f, maxX = 0;
  for (auto& g : one) top = std::max(top, g.quad.y + g.quad.height);
  for (auto& g : wrapped) {
    minY = std::min(minY, g.quad.y);
    maxX = std::max(maxX, g.quad.x + g.quad.width);
  }
  EXPECT_LE(top, r.y + r.height + 0.5f);  // upper alignment stays inside the top
  EXPECT_GT(top, r.y + r.height - 40);
  EXPECT_LE(maxX, r.x + r.width + 1);                             // wrapped text keeps within the width
  // The lowest glyph must lie about three line heights under the top of the first line; the 10
  // pixels allow for glyphs that do not fill their line.
  EXPECT_LT(minY, top - 3 * fonts_->LineHeight(32, false) + 10);  // onto several lines
  float rightEdge = 0, bottom = 1e9f;
  for (auto& g : right) {
    rightEdge = std::max(rightEdge, g.quad.x + g.quad.width);
    bottom = std::min(bottom, g.quad.y);
  }
  EXPECT_NEAR(rightEdge, r.x + r.width, 4);
  EXPECT_LT(bottom, r.y + 16);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  struct Case {
    std::string in;
    std::vector<std::uint32_t> out;
  };
  // A malformed sequence yields one U+FFFD for each of its bytes here: two for the overlong pair,
  // three for the surrogate. The last case shows that decoding picks up again right after a bad
  // byte, so the z survives.
  const Case cases[] = {
      {"A", {0x41}},
      {"\xC3\xA9", {0xE9}},
      {"\xD0\x96", {0x416}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3", {0xFFFD}},                          // truncated
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
      {"a\xFFz", {0x61, 0xFFFD, 0x7A}},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::DecodeUtf8(c.in), c.out) << c.in;
}

}  // namespace

/*
 * Checks the sprite atlas from two sides: indexes built in memory go through LoadFrom over small
 * pixel buffers, and atlases on disk go through Load. One disk atlas is drawn by the make-sprites
 * tool into a temporary directory, the other lies under the source tree's content directory. Both
 * disk tests walk the same list of names, so a picture absent from either atlas is reported by
 * name. Texture coordinates are compared with the height the atlas reports after loading, which
 * can be smaller than the height passed in.
 */
#include "engine/render/sprite_atlas.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/tools/tool_registry.h"

namespace {

// A name added here has to be drawn by the make-sprites tool and also be present in the content
// atlas, or one of the MakeSprites tests fails.
const char* const kRequired[] = {"coin",
                                 "fuel",
                                 "padlock",
                                 "trophy",
                                 "sign_turn_left",
                                 "sign_turn_right",
                                 "sign_steep_up",
                                 "sign_steep_down",
                                 "sign_jump",
                                 "sign_bump",
                                 "sign_danger",
                                 "location_country",
                                 "location_city",
                                 "location_winter",
                                 "location_desert",
                                 "location_mountain",
                                 "location_sea",
                                 "location_highway",
                                 "truck_1",
                                 "truck_2",
                                 "truck_3",
                                 "truck_4",
                                 "truck_challenge",
                                 "button_rounded_rect",
                                 "button_circle",
                                 "icon_play",
                                 "icon_restart",
                                 "icon_settings",
                                 "icon_back",
                                 "icon_video",
                                 "icon_close",
                                 "icon_star",
                                 "icon_plus",
                                 "icon_check",
                                 "white",
                                 "gradient_vertical",
                                 "gradient_horizontal",
                                 "gradient_radial",
                                 "progress_bg",
                                 "progress_fill",
                                 "progress_frame"};

TEST(SpriteAtlas, RejectsMalformedIndexes) {
  std::vector<std::uint8_t> px(8 * 8 * 4, 255);
  struct Case {
    const char* name;
    nlohmann::json index;
  };
  // Only the index differs between cases; the 8x8 buffer is valid for all of them. In "outside the
  // image" the sprite would end at column 4 + 8 = 12 of 8, "missing field" has no h, and "short
  // border" gives two border values where the accepted form has four.
  const Case cases[] = {
      {"no sprites", nlohmann::json::object()},
      {"outside the image", {{"sprites", {{"a", {{"x", 4}, {"y", 0}, {"w", 8}, {"h", 2}}}}}}},
      {"missing field", {{"sprites", {{"a", {{"x", 0}, {"y", 0}, {"w", 2}}}}}}},
      {"short border", {{"sprites", {{"a", {{"x", 0}, {"y", 0}, {"w", 2}, {"h", 2}, {"border", {1, 2}}}}}}}},
  };
  for (const auto& c : cases) {
    // A fresh atlas per case, so loaded() reports on this index alone.
    engine::SpriteAtlas a;
    EXPECT_FALSE(a.LoadFrom(c.index, px, 8, 8, "test")) << c.name;
    EXPECT_FALSE(a.loaded()) << c.name;
  }
  engine::SpriteAtlas a;
  ASSERT_TRUE(a.LoadFrom({{"sprites", {{"a", {{"x", 2}, {"y", 4}, {"w", 2}, {"h", 4}}}}}}, px, 8, 8, "test"));
  const auto* s = a.Find("a");
  ASSERT_NE(s, nullptr);
  // Coordinates are fractions of the image: u0 = 2 / 8 = 0.25 and v1 = (4 + 4) / 8 = 1.
  EXPECT_FLOAT_EQ(s->u0, 0.25f);
  EXPECT_FLOAT_EQ(s->v1, 1.0f);
  EXPECT_EQ(a.Find("b"), nullptr);
}

TEST(SpriteAtlas, EndsALittleBelowItsLowestSpriteAndKeepsItsPlacesWithoutPixels) {
  // 8 wide, 512 tall, one sprite in rows 100 to 109 whose texels say their row.
  std::vector<std::uint8_t> px(8 * 512 * 4, 0);
  // The first byte of a texel holds its row number, so a shifted copy of the rows would show up as
  // a wrong value.
  for (int y = 100; y < 110; ++y)
    for (int x = 0; x < 8; ++x) px[static_cast<std::size_t>((y * 8 + x) * 4)] = static_cast<std::uint8_t>(y);
  engine::SpriteAtlas a;
  ASSERT_TRUE(
      a.LoadFrom({{"sprites", {{"a", {{"x", 2}, {"y", 100}, {"w", 4}, {"h", 10}}}}}}, px, 8, 512, "test"));
  // The sprite ends at row 110 and the next multiple of 128 is 128, which leaves 18 spare rows
  // under it.
  EXPECT_EQ(a.height(), 128) << "cut to whole steps of 128 rows, with room under the sprite";
  ASSERT_EQ(a.pixels().size(), 8u * 128u * 4u);
  EXPECT_EQ(a.pixels()[(105 * 8 + 3) * 4], 105) << "the rows kept are the same rows";
  const auto* s = a.Find("a");
  ASSERT_NE(s, nullptr);
  // The coordinates must be relative to the cut height. Divided by the original 512 rows, row 100
  // would come back here as 25.
  EXPECT_FLOAT_EQ(s->v0 * 128, 100.0f);
  EXPECT_FLOAT_EQ(s->v1 * 128, 110.0f);

  // A sprite at the very bottom keeps the whole image.
  engine::SpriteAtlas full;
  ASSERT_TRUE(
      full.LoadFrom({{"sprites", {{"a", {{"x", 0}, {"y", 500}, {"w", 8}, {"h", 12}}}}}}, px, 8, 512, "t"));
  EXPECT_EQ(full.height(), 512);
  EXPECT_FLOAT_EQ(full.Find("a")->v1, 1.0f);

  // The pointer found before the release must still be the one Find returns afterwards, so
  // releasing may not rebuild the sprite table.
  a.ReleasePixels();
  EXPECT_TRUE(a.pixels().empty());
  EXPECT_TRUE(a.loaded());
  EXPECT_EQ(a.Find("a"), s) << "the sprites' places stay for drawing";
}

TEST(MakeSprites, DrawsEveryPictureIntoALoadableAtlas) {
  const auto* tool = app::FindTool("make-sprites");
  ASSERT_NE(tool, nullptr);
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("torbakk_sprites_" + std::to_string(::getpid()));
  // The tool writes into the "sprites" subdirectory, while Load below is given its parent.
  ASSERT_EQ(tool->run({"--out", dir.string() + "/sprites"}), 0);
  engine::SpriteAtlas atlas;
  ASSERT_TRUE(atlas.Load(dir.string()));
  EXPECT_LE(atlas.width(), 2048);
  EXPECT_LE(atlas.height(), 2048);
  for (const char* name : kRequired) {
    const auto* s = atlas.Find(name);
    ASSERT_NE(s, nullptr) << name;
    // Something is drawn: the picture has opaque pixels.
    int opaque = 0;
    for (int y = s->y; y < s->y + s->h; ++y)
      for (int x = s->x; x < s->x + s->w; ++x)
        opaque += atlas.pixels()[(static_cast<std::size_t>(y) * atlas.width() + x) * 4 + 3] > 200;
    // More than a twentieth of the rectangle must have alpha above 200, so a picture that is blank
    // or only faintly tinted fails while thin icons pass.
    EXPECT_GT(opaque, s->w * s->h / 20) << name;
  }
  EXPECT_TRUE(atlas.Find("button_rounded_rect")->sliced());
  EXPECT_LT(std::filesystem::file_size(dir / "sprites" / "atlas.png"), 1024u * 1024u);
  // An unknown option gives exit code 2, distinct from the 0 of a successful run.
  EXPECT_EQ(tool->run({"--bogus"}), 2);
  std::filesystem::remove_all(dir);
}

TEST(MakeSprites, TheCommittedAtlasIsComplete) {
  engine::SpriteAtlas atlas;
  ASSERT_TRUE(atlas.Load(std::string(TORBAKK_SOURCE_DIR) + "/content"));
  // EXPECT rather than ASSERT lets one run list all absent names; nothing here dereferences the
  // result.
  for (const char* name : kRequired) EXPECT_NE(atlas.Find(name), nullptr) << name;
}

}  // namespace

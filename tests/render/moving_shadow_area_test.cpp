// Moving casters' shadows: a draw takes their look-up only where one can fall, and the blocks of
// the kept map they cover are the ones given back next frame.
#include "engine/render/moving_shadow_area.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Aabb;
using engine::MovingShadowArea;
using engine::math::Matrix4x4;
using engine::math::Vector3;

// Sun straight down over a 100 m square around the origin, 0 to 50 m high: clip x and y are the
// world's x and z over 50, depth grows downward.
Matrix4x4 DownLight() {
  return Matrix4x4::Ortho(-50, 50, -50, 50, -50, 0) *
         Matrix4x4::LookAt({0, 0, 0}, {0, -1, 0}, Vector3::forward());
}

Aabb Box(Vector3 centre, Vector3 half) { return {centre - half, centre + half}; }

TEST(MovingShadowArea, ReachesOnlyWhatLiesUnderACaster) {
  MovingShadowArea area;
  area.Reset(DownLight(), 1024);
  EXPECT_FALSE(area.Reaches(Box({0, 0, 0}, {100, 1, 100}))) << "no casters, no shadow";
  area.AddCaster(Box({10, 2, 10}, {1, 1, 2}));  // a truck
  struct Case {
    const char* what;
    Aabb receiver;
    bool reached;
  } cases[] = {
      {"the road under it", Box({10, 0, 10}, {4, 0.1f, 4}), true},
      {"the ground beside it, just past the edge", Box({10, 0, 14}, {4, 0.1f, 1.5f}), false},
      {"a wide plane it lies over", Box({0, 0, 0}, {50, 0.1f, 50}), true},
      {"a sign high above it", Box({10, 20, 10}, {2, 1, 2}), false},
      {"a far building", Box({-30, 10, -30}, {5, 10, 5}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(area.Reaches(c.receiver), c.reached) << c.what;
}

TEST(MovingShadowArea, TexelBlocksCoverEachCasterAndMergeWhereTheyMeet) {
  MovingShadowArea area;
  area.Reset(DownLight(), 1000);
  std::vector<MovingShadowArea::TexelRect> rects;
  area.TexelRects({0, 0, 1000, 1000}, rects);
  EXPECT_TRUE(rects.empty());
  // 10 texels a metre; two casters side by side and one apart.
  area.AddCaster(Box({0, 1, 0}, {1, 1, 1}));
  area.AddCaster(Box({1.5f, 1, 0}, {1, 1, 1}));
  area.AddCaster(Box({-30, 1, 20}, {1, 1, 1}));
  area.TexelRects({0, 0, 1000, 1000}, rects);
  ASSERT_EQ(rects.size(), 2u);
  // Each block holds its casters, with the margin (two texels of a 1000 map) and at most a texel
  // of rounding to spare. The map's x and y are the world's x and z.
  auto holds = [](const MovingShadowArea::TexelRect& r, int x0, int y0, int x1, int y1) {
    return r.x0 <= x0 - 2 && r.x0 >= x0 - 3 && r.y0 <= y0 - 2 && r.y0 >= y0 - 3 && r.x1 >= x1 + 2 &&
           r.x1 <= x1 + 3 && r.y1 >= y1 + 2 && r.y1 <= y1 + 3;
  };
  const bool pairFirst = rects[0].x1 - rects[0].x0 > 30;
  const auto& pair = rects[pairFirst ? 0 : 1];
  const auto& apart = rects[pairFirst ? 1 : 0];
  EXPECT_TRUE(holds(pair, 490, 490, 525, 510))
      << pair.x0 << " " << pair.y0 << " " << pair.x1 << " " << pair.y1;
  EXPECT_TRUE(holds(apart, 190, 690, 210, 710))
      << apart.x0 << " " << apart.y0 << " " << apart.x1 << " " << apart.y1;
  // A caster partly off the map is clamped to it; one wholly off gives nothing.
  area.Reset(DownLight(), 1000);
  area.AddCaster(Box({49, 1, 0}, {2, 1, 1}));
  area.AddCaster(Box({80, 1, 0}, {2, 1, 1}));
  area.TexelRects({0, 0, 1000, 1000}, rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(holds({rects[0].x0, rects[0].y0, rects[0].x1 + 2, rects[0].y1}, 970, 490, 1000, 510));
  EXPECT_EQ(rects[0].x1, 1000) << "clamped to the map";
  // The clip square may span any texels of a wrap-around map's grid: the blocks move with it.
  const std::vector<MovingShadowArea::TexelRect> atOrigin = rects;
  area.TexelRects({-300, 200, 700, 1200}, rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], (MovingShadowArea::TexelRect{atOrigin[0].x0 - 300, atOrigin[0].y0 + 200, 700,
                                                   atOrigin[0].y1 + 200}));
}

}  // namespace

#include "game/road/hermit_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/road/spline_cache.h"
#include "tests/engine/math/math_test_util.h"

namespace {

using engine::math::Vector3;
using engine::math::testing_util::Near;
using game::HermitSpline;

// Three collinear points 10 apart along x.
class StraightSpline : public ::testing::Test {
 protected:
  HermitSpline s{std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}};
};

TEST_F(StraightSpline, LengthDeltaAndStoredEnds) {
  EXPECT_NEAR(s.length, 20, 0.05);
  EXPECT_NEAR(s.delta, 0.05, 0.0002);
  EXPECT_FLOAT_EQ(s.delta, 1.0f / s.length);
  ASSERT_EQ(s.ControlPointCount(), 5);
  EXPECT_EQ(s.GetControlPoint(0), s.GetControlPoint(1));
  EXPECT_EQ(s.GetControlPoint(3), s.GetControlPoint(4));
  EXPECT_EQ(s.precision, 1000);
}

TEST_F(StraightSpline, PointsInsideAndStraightExtensionsBeyondEnds) {
  struct Case {
    float t;
    Vector3 expected;
  };
  for (const Case& c : std::vector<Case>{{0, {0, 0, 0}},
                                         {0.25f, {5, 0, 0}},
                                         {0.5f, {10, 0, 0}},
                                         {1, {20, 0, 0}},
                                         {1.5f, {30, 0, 0}},
                                         {2, {40, 0, 0}}}) {
    EXPECT_TRUE(Near(s.GetPoint(c.t), c.expected, 0.1f)) << "t = " << c.t;
  }
  // Before the start the slope comes from the table's first, slower section, so the straight
  // extension is a few percent short.
  Vector3 before = s.GetPoint(-0.5f);
  EXPECT_NEAR(before.x, -10, 0.5);
  EXPECT_EQ(before.y, 0);
  EXPECT_EQ(before.z, 0);
  EXPECT_LT(s.GetPoint(-0.6f).x, before.x);
}

TEST_F(StraightSpline, ForwardIsTheRoadDirectionEverywhere) {
  for (float t : {-0.5f, 0.0f, 0.0005f, 0.3f, 0.999f, 1.0f, 1.5f}) {
    EXPECT_TRUE(Near(s.GetForward(t), {1, 0, 0}, 1e-3f)) << "t = " << t;
    EXPECT_TRUE(Near(s.GetBackward(t), {-1, 0, 0}, 1e-3f)) << "t = " << t;
  }
}

TEST_F(StraightSpline, GlobalSearchCoversBothExtensions) {
  EXPECT_NEAR(s.FindProgress(Vector3{10, 3, 0}), 0.5, 0.01);
  // Beyond the end the straight extension is searched up to one road length.
  EXPECT_NEAR(s.FindProgress(Vector3{35, 0, 0}), 1.75, 0.01);
  // Far beyond: the last sample, within one sample of 2.
  float far = s.FindProgress(Vector3{500, 0, 0});
  EXPECT_LE(far, 2.0f);
  EXPECT_GT(far, 2.0f - 1.0f / s.length);
  EXPECT_NEAR(s.FindProgress(Vector3{-10, 0, 2}), -0.5, 0.01);
}

TEST_F(StraightSpline, WindowSearchStaysInsideItsWindow) {
  // Starts at 0.25 (x = 5) and looks 6 units ahead: a point at x = 18 is clamped to the window end.
  float t = s.FindProgress(Vector3{18, 0, 0}, 0.25f, 6);
  EXPECT_NEAR(t, 0.25f + 6 * s.delta, s.delta);
  EXPECT_NEAR(s.FindProgress(Vector3{8, 0, 0}, 0.25f, 6), 0.4, s.delta);
  EXPECT_EQ(s.FindProgress(Vector3{8, 0, 0}, 0.25f, -1), 0);
}

TEST_F(StraightSpline, CopiesKeepWorkingAfterTheOriginalIsGone) {
  auto original = std::make_unique<HermitSpline>(std::vector<Vector3>{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
  HermitSpline copy = *original;
  HermitSpline moved = std::move(*original);
  original.reset();
  EXPECT_EQ(copy.uniformSpline.spline, &copy);
  EXPECT_EQ(moved.uniformSpline.spline, &moved);
  EXPECT_TRUE(Near(copy.GetPoint(0.5f), {0, 0, 10}, 0.1f));
  EXPECT_TRUE(Near(moved.GetPoint(0.5f), {0, 0, 10}, 0.1f));
}

TEST(HermitSpline, TwoPointsGetTheSecondRepeated) {
  std::vector<Vector3> given{{0, 0, 0}, {0, 0, 10}};
  HermitSpline s(given);
  ASSERT_EQ(given.size(), 3u);
  EXPECT_EQ(given[2], given[1]);
  EXPECT_TRUE(Near(s.GetPoint(0), {0, 0, 0}, 0.05f));
  EXPECT_TRUE(Near(s.GetPoint(1), {0, 0, 10}, 0.05f));
  // The repeated end makes the last segment swing a little past the end and back, on the line.
  for (float t = 0; t <= 1; t += 0.05f) {
    Vector3 p = s.GetPoint(t);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_GT(p.z, -0.05f);
    EXPECT_LT(p.z, 11);
  }
}

TEST(HermitSpline, FewerThanTwoPointsGiveAnEmptySpline) {
  HermitSpline s(std::vector<Vector3>{{1, 2, 3}});
  EXPECT_TRUE(s.points.empty());
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(s.delta, 0);
  EXPECT_TRUE(s.uniformSpline.linearPoints.empty());
}

TEST(HermitSpline, MinYIsTheLowerOfMinus20AndTheLowestPoint) {
  struct Case {
    std::vector<Vector3> pts;
    float minY;
  };
  for (const Case& c : std::vector<Case>{{{{0, 5, 0}, {10, -19, 0}, {20, 40, 0}}, -20},
                                         {{{0, 5, 0}, {10, -35, 0}, {20, 0, 0}}, -35},
                                         {{{0, -21.5f, 0}, {10, 0, 0}}, -21.5f}}) {
    EXPECT_EQ(HermitSpline(c.pts).minY, c.minY);
  }
}

TEST(HermitSpline, EqualProgressStepsAreEqualDistances) {
  // A gentle arc with control points far from evenly spaced: the raw curve is ten times faster on
  // the long segments.
  std::vector<Vector3> arc;
  for (float deg : {0.0f, 5.0f, 10.0f, 60.0f, 70.0f, 120.0f}) {
    float r = deg * 3.14159265f / 180;
    arc.push_back({50 * std::sin(r), 0, 50 - 50 * std::cos(r)});
  }
  HermitSpline s(arc);
  // Arc length of each of 40 equal progress sections, measured with fine chords. The table walk
  // overshoots its spacing by up to one parameter step, so fast stretches stay a little coarser.
  const int n = 40, fine = 50;
  float expected = s.length / n;
  for (int i = 0; i < n; ++i) {
    float arcLen = 0;
    for (int j = 0; j < fine; ++j) {
      float t0 = (float(i) + float(j) / fine) / n, t1 = (float(i) + float(j + 1) / fine) / n;
      arcLen += Vector3::Distance(s.GetPoint(t0), s.GetPoint(t1));
    }
    EXPECT_NEAR(arcLen, expected, expected * 0.15f) << "section " << i;
  }
  for (float t : {0.1f, 0.42f, 0.9f}) EXPECT_NEAR(s.GetForward(t).magnitude(), 1, 1e-4);
}

TEST(HermitSpline, WindowSearchIgnoresHeightUnlessAskedNotTo) {
  // A hill along x; the searched point floats high above x = 20.
  HermitSpline s(std::vector<Vector3>{{0, 0, 0}, {50, 40, 0}, {100, 0, 0}});
  Vector3 probe{20, 60, 0};
  float flat = s.FindProgress(probe, 0, 200);
  float full = s.FindProgress(probe, 0, 200, true);
  EXPECT_NEAR(s.GetPoint(flat).x, 20, 1.0);
  EXPECT_GT(s.GetPoint(full).x, 30);

  // Straight above the middle of a flat road.
  HermitSpline flatRoad(std::vector<Vector3>{{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
  EXPECT_NEAR(flatRoad.FindProgress(Vector3{50, 50, 0}, 0.3f, 40), 0.5, 0.01);
}

TEST(HermitSpline, HelpersFollowTheTable) {
  HermitSpline s(std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  EXPECT_FLOAT_EQ(s.FollowDistance(0.2f, 4), 0.2f + 4 * s.delta);
  EXPECT_TRUE(Near(s.GetPointBy(5), s.GetPoint(5 / s.length), 1e-4f));
  auto pts = s.GetPoints(0.1f, 0.2f, 4);
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_TRUE(Near(pts[3], s.GetPoint(0.7f), 1e-4f));
  EXPECT_TRUE(Near(s.GetNonUniformPoint(0), {0, 0, 0}));
  EXPECT_TRUE(Near(s.GetNonUniformPoint(1), {20, 0, 0}));
}

}  // namespace

namespace {

// Built again from the same points, a spline comes from the recent ones: it must be the spline
// those points give, and points that differ in the last bit must not find it.
TEST(HermitSpline, ASplineBuiltAgainIsTheSameAndOtherPointsAreNotTakenForIt) {
  std::vector<Vector3> hills;
  for (int i = 0; i < 12; ++i) hills.push_back({std::sin(i * 0.7f) * 8, std::cos(i * 1.3f) * 3, i * 20.0f});
  game::SplineCache::shared = {};
  const HermitSpline first(hills, 2000);
  const HermitSpline again(hills, 2000);
  ASSERT_EQ(game::SplineCache::shared.recent.size(), 1u);
  EXPECT_EQ(again.points, first.points);
  EXPECT_EQ(again.uniformSpline.linearPoints, first.uniformSpline.linearPoints);
  EXPECT_EQ(again.length, first.length);
  EXPECT_EQ(again.delta, first.delta);
  EXPECT_EQ(again.minY, first.minY);
  EXPECT_EQ(again.GetPoint(0.37f), first.GetPoint(0.37f));  // the copy samples its own table

  std::vector<Vector3> moved = hills;
  moved[5].y = std::nextafter(moved[5].y, 100.0f);
  const HermitSpline other(moved, 2000);
  const HermitSpline coarser(hills, 1000);
  EXPECT_EQ(game::SplineCache::shared.recent.size(), 3u);
  EXPECT_NE(other.uniformSpline.linearPoints, first.uniformSpline.linearPoints);
  EXPECT_NE(coarser.uniformSpline.linearPoints.size(), first.uniformSpline.linearPoints.size());

  // Two points still get the second repeated when the spline is found.
  std::vector<Vector3> two{{0, 0, 0}, {0, 0, 30}};
  const HermitSpline a(two);
  std::vector<Vector3> twoAgain{{0, 0, 0}, {0, 0, 30}};
  const HermitSpline b(twoAgain);
  EXPECT_EQ(twoAgain.size(), 3u);
  EXPECT_EQ(b.uniformSpline.linearPoints, a.uniformSpline.linearPoints);
}

}  // namespace

#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace engine::math {
namespace {

// A mixed run of draws, so every kind of draw is covered by the determinism check.
std::vector<float> Draws(Random& r) {
  std::vector<float> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back(static_cast<float>(r.Range(-5, 17)));
    out.push_back(r.Range(-2.0f, 3.0f));
    out.push_back(r.value());
    Vector3 s = r.insideUnitSphere();
    out.insert(out.end(), {s.x, s.y, s.z});
  }
  return out;
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  std::vector<float> first = Draws(a);
  EXPECT_EQ(first, Draws(b));
  EXPECT_NE(first, Draws(c));
  a.Seed(42);
  EXPECT_EQ(Draws(a), first);
  // Pinned so a change of generator or mapping is noticed (saved runs replay from seeds).
  Random d(1);
  EXPECT_EQ(d.NextUInt(), 1791095845u);
}

TEST(Random, IntRangeExcludesUpperBound) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = r.Range(-1, 3);
    ASSERT_GE(v, -1);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-1, 0, 1, 2}));
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
  for (int i = 0; i < 100; ++i) EXPECT_LT(r.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, FloatRangeIncludesBothEnds) {
  Random r(3);
  for (int i = 0; i < 5000; ++i) {
    float v = r.Range(2.0f, 5.0f);
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 5.0f);
    float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  // Positions in known sequences where the raw draw is the largest / smallest possible.
  Random top(30);
  for (int i = 0; i < 1258874; ++i) top.NextUInt();
  Random topCopy = top;
  EXPECT_EQ(top.value(), 1.0f);
  EXPECT_EQ(topCopy.Range(2.0f, 5.0f), 5.0f);
  Random bottom(27);
  for (int i = 0; i < 146434; ++i) bottom.NextUInt();
  Random bottomCopy = bottom;
  EXPECT_EQ(bottom.value(), 0.0f);
  EXPECT_EQ(bottomCopy.Range(2.0f, 5.0f), 2.0f);
}

// A point is built from its draws in one fixed order (z, y, x), whichever compiler built the
// game, so a seed replays the same run in every build.
TEST(Random, PointsTakeTheirDrawsInOneOrder) {
  for (unsigned seed = 1; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    Random r(seed), draws(seed);
    const float z = draws.Range(-1.0f, 1.0f), y = draws.Range(-1.0f, 1.0f), x = draws.Range(-1.0f, 1.0f);
    if (x * x + y * y + z * z > 1.0f) continue;  // a second try would follow: not this check's case
    const Vector3 p = r.insideUnitSphere();
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
    Random c(seed), cdraws(seed);
    const float cy = cdraws.Range(-1.0f, 1.0f), cx = cdraws.Range(-1.0f, 1.0f);
    if (cx * cx + cy * cy > 1.0f) continue;
    const Vector2 q = c.insideUnitCircle();
    EXPECT_EQ(q.x, cx);
    EXPECT_EQ(q.y, cy);
  }
}

TEST(Random, GeometricDrawsStayInShape) {
  Random r(11);
  Vector3 sum;
  for (int i = 0; i < 2000; ++i) {
    Vector3 s = r.insideUnitSphere();
    ASSERT_LE(s.sqrMagnitude(), 1.0f);
    sum += s;
    ASSERT_LE(r.insideUnitCircle().sqrMagnitude(), 1.0f);
    ASSERT_NEAR(r.onUnitSphere().magnitude(), 1.0f, 1e-5f);
  }
  // Centred, not stuck in one octant.
  EXPECT_LT((sum / 2000.0f).magnitude(), 0.05f);
}

}  // namespace
}  // namespace engine::math

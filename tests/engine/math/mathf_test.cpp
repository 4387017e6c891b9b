/*
 * Checks the scalar helpers where plain float and int arithmetic goes wrong: ties in rounding,
 * values outside the int range, and angles that cross a full turn. Most checks run over tables
 * whose failing row is printed with its input.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace engine::math {
namespace {

// Ties go to the even neighbour, so 0.5 gives 0 and 2.5 gives 2 where rounding away from zero
// would give 1 and 3. A float beyond the int range saturates.
TEST(Mathf, RoundToIntRoundsHalvesToEven) {
  struct Case {
    float v;
    int expected;
  } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2},   {3.5f, 4},   {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
               {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {-2.4f, -2}, {0, 0},     {7, 7},      {1e10f, INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(Mathf::RoundToInt(c.v), c.expected) << c.v;
}

TEST(Mathf, IntConversionsAndSumsSaturate) {
  struct Case {
    float v;
    int floor, ceil;
  } cases[] = {{2.5f, 2, 3},
               {-2.5f, -3, -2},
               {3.3e10f, INT_MAX, INT_MAX},
               {-3.3e10f, INT_MIN, INT_MIN},
               {NAN, 0, 0},
               {INFINITY, INT_MAX, INT_MAX}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::FloorToInt(c.v), c.floor) << c.v;
    EXPECT_EQ(Mathf::CeilToInt(c.v), c.ceil) << c.v;
  }
  EXPECT_EQ(Mathf::AddSaturated(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(Mathf::AddSaturated(1, INT_MAX), INT_MAX);
  EXPECT_EQ(Mathf::AddSaturated(INT_MIN, -1), INT_MIN);
  // Opposite extremes do not overflow, so the exact sum has to come back unclamped.
  EXPECT_EQ(Mathf::AddSaturated(INT_MAX, INT_MIN), -1);
  EXPECT_EQ(Mathf::AddSaturated(40, 2), 42);
}

// The difference is reduced to the shorter way round: 350 to 10 is +20, and 90 to -630 is two
// whole turns, so 0. An exact half turn comes out as +180.
TEST(Mathf, AnglesWrap) {
  struct Case {
    float a, b, delta;
  } cases[] = {{10, 30, 20}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {-720, 90, 90}, {90, -630, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.delta, 1e-4f) << c.a << " -> " << c.b;
  // The result is 350 + 20 * 0.5 and is not wrapped back to 0.
  EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360, 1e-4f);
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
  EXPECT_NEAR(Mathf::Repeat(-1, 3), 2, 1e-6f);
  EXPECT_NEAR(Mathf::PingPong(4, 3), 2, 1e-6f);
}

}  // namespace
}  // namespace engine::math

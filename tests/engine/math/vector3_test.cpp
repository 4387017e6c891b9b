/*
 * Checks vector steering and the smoothing helpers, with the scalar, Vector2 and Color versions
 * alongside where they should behave alike. Angles come back in degrees, while RotateTowards takes
 * its step in radians, hence the Deg2Rad factors. The SmoothDamp tests carry a velocity variable
 * from call to call, because the function reads and updates it at each step.
 */
#include "engine/math/vector3.h"

#include <gtest/gtest.h>

#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "tests/engine/math/math_test_util.h"

namespace engine::math {
namespace {

using testing_util::Near;

// The sign tells whether the turn runs with or against the axis. In the last row the turn is about
// the x axis, perpendicular to up, so neither applies and the positive angle is expected.
TEST(Vector3, SignedAngleSignFollowsAxis) {
  struct Case {
    Vector3 from, to, axis;
    float expected;
  } cases[] = {
      {Vector3::forward(), Vector3::right(), Vector3::up(), 90},  // a right turn is positive about up
      {Vector3::forward(), Vector3::left(), Vector3::up(), -90},
      {Vector3::forward(), Vector3::right(), Vector3::down(), -90},
      {{1, 0, 1}, {0, 0, 1}, Vector3::up(), -45},
      {Vector3::forward(), Vector3::forward() * 3, Vector3::up(), 0},
      {Vector3::forward(), {0, 1, 1}, Vector3::up(), 45},  // axis perpendicular to the turn: not negative
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-3f)
        << testing_util::Str(c.from) << " -> " << testing_util::Str(c.to);
  // A zero vector has no direction; the angle is fixed at 0 where dividing by its length would
  // give NaN.
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
}

TEST(Vector3, RotateTowardsLimitsAngleAndMagnitudeSteps) {
  Vector3 current(2, 0, 0), target(0, 0, 3);
  Vector3 r = Vector3::RotateTowards(current, target, 0.1f, 0.25f);
  EXPECT_NEAR(Vector3::Angle(current, r) * Mathf::Deg2Rad, 0.1f, 1e-4f);
  EXPECT_NEAR(Vector3::Angle(r, target) * Mathf::Deg2Rad, Mathf::PI / 2 - 0.1f, 1e-4f);
  // Length has its own step, apart from the angle: 2 + 0.25 on the way to 3.
  EXPECT_NEAR(r.magnitude(), 2.25f, 1e-5f);
  EXPECT_NEAR(r.y, 0.0f, 1e-6f);  // stays in the plane of the two vectors
  // Steps larger than what is left arrive exactly.
  EXPECT_TRUE(Near(Vector3::RotateTowards(current, target, 10, 10), target));
  // Shrinking toward a shorter target.
  EXPECT_NEAR(Vector3::RotateTowards({0, 0, 5}, {0, 0, 1}, 1, 1.5f).magnitude(), 3.5f, 1e-5f);
  // Opposite vectors still turn by the step.
  Vector3 o = Vector3::RotateTowards({1, 0, 0}, {-1, 0, 0}, 0.5f, 0);
  // Opposite vectors span no plane to turn in, so only the size of the turn is checked, not its
  // direction.
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, o) * Mathf::Deg2Rad, 0.5f, 1e-4f);
  // With a zero vector there is no direction; it moves like MoveTowards.
  EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::zero(), {0, 4, 0}, 1, 1), {0, 1, 0}));
  EXPECT_TRUE(Near(Vector3::RotateTowards({0, 4, 0}, Vector3::zero(), 1, 1), {0, 3, 0}));
}

TEST(Vector3, MoveTowardsStopsOnTarget) {
  // The distance is 5, so a step of 1 covers a fifth of it: (0.6, 0.8, 0).
  EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 1), {0.6f, 0.8f, 0}));
  // A step of 6 exceeds the distance of 5 and must land exactly on the target, hence the exact
  // comparison.
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 6), Vector3(3, 4, 0));
}

TEST(SmoothDamp, ConvergesWithoutOvershoot) {
  struct Case {
    float start, target, smoothTime, maxSpeed, dt, startSpeed;
  } cases[] = {
      {0, 10, 0.3f, Mathf::Infinity, 1.0f / 60, 0},
      {5, -3, 1.0f, Mathf::Infinity, 1.0f / 60, 0},
      {0, 100, 0.2f, 5, 1.0f / 60, 0},
      {1, 1.001f, 0.5f, 1, 1.0f / 60, 0},
      {0, 10, 0.05f, Mathf::Infinity, 0.1f, 0},      // long frames
      {0, 1, 0.5f, Mathf::Infinity, 1.0f / 30, 20},  // arriving fast
  };
  for (const Case& c : cases) {
    float x = c.start, v = c.startSpeed;
    // The vector version runs beside the scalar one along x and must give the same motion.
    Vector3 p(c.start, 0, 0), pv(c.startSpeed, 0, 0);
    // Multiplying by the direction of travel lets the same two assertions serve rising and falling
    // cases.
    float dir = Mathf::Sign(c.target - c.start);
    float prev = x;
    // At 1/60 s this is 40 seconds. The row limited to speed 5 needs at least 20 of them to cover
    // 100 units.
    for (int i = 0; i < 60 * 40; ++i) {
      x = Mathf::SmoothDamp(x, c.target, v, c.smoothTime, c.dt, c.maxSpeed);
      p = Vector3::SmoothDamp(p, {c.target, 0, 0}, pv, c.smoothTime, c.dt, c.maxSpeed);
      ASSERT_LE((x - c.target) * dir, 0.0f) << "overshot at step " << i;
      ASSERT_GE((x - prev) * dir, 0.0f) << "moved away at step " << i;
      ASSERT_NEAR(p.x, x, 1e-3f);
      // Kept so that the next step can be checked against this one: x may pause but must not move
      // back.
      prev = x;
    }
    EXPECT_NEAR(x, c.target, 1e-3f);
    EXPECT_NEAR(v, 0.0f, 1e-2f);
  }
}

TEST(SmoothDamp, MaxSpeedLimitsTravel) {
  float x = 0, v = 0;
  for (int i = 0; i < 60; ++i) x = Mathf::SmoothDamp(x, 100, v, 0.1f, 1.0f / 60, 2);
  EXPECT_LT(x, 2.2f);  // about one second at 2 units per second
  EXPECT_GT(x, 1.5f);
  // A zero time step changes nothing.
  float y = 3, w = 1;
  EXPECT_EQ(Mathf::SmoothDamp(y, 10, w, 0.3f, 0), 3.0f);
}

TEST(Lerp, ClampsParameterForFloatsVectorsAndColours) {
  struct Case {
    float t, expected;
  } cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {3, 1}};
  for (const Case& c : cases) {
    // The expected column holds the clamped parameter, so t = 3 gives 2 + 4 * 1 = 6.
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 6, c.t), 2 + 4 * c.expected);
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {4, -8, 2}, c.t), Vector3(4, -8, 2) * c.expected));
    EXPECT_FLOAT_EQ(Vector2::Lerp({0, 0}, {4, -8}, c.t).y, -8 * c.expected);
    EXPECT_FLOAT_EQ(Color::Lerp(Color::black(), Color::white(), c.t).g, c.expected);
  }
  // Without the clamp, t = 2 runs past the end: 2 + 4 * 2.
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 6, 2), 10);
}

}  // namespace
}  // namespace engine::math

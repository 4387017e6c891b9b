/*
 * Checks that quaternions agree with Euler angles, matrices and direction vectors, and that
 * interpolation between them behaves. Rotations are mostly compared through SameRotation or by
 * turning a vector, because q and -q stand for the same rotation and their components may differ
 * in sign. Angles are in degrees throughout, and products apply the right-hand factor first.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "tests/engine/math/math_test_util.h"

namespace engine::math {
namespace {

using testing_util::Near;
using testing_util::SameRotation;

TEST(Quaternion, EulerAnglesRoundTripsIntoZeroTo360) {
  // Each pitch here lies strictly between -90 and 90. Beyond that range another set of three
  // angles describes the same rotation, and comparing axis by axis would fail on a correct answer.
  const Vector3 cases[] = {{0, 0, 0},       {10, 20, 30},   {-45, 350, 5}, {89, 0, 0},   {-89, 180, -170},
                           {30, -120, 200}, {-60, 45, 359}, {5, 720, -30}, {0, 270, 90}, {80, -10, 179}};
  for (const Vector3& e : cases) {
    Vector3 out = Quaternion::Euler(e).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(out[i], 0.0f) << testing_util::Str(e);
      EXPECT_LT(out[i], 360.0f) << testing_util::Str(e);
      // Compared as a wrapped difference, because an input of -45 is expected back as 315.
      EXPECT_NEAR(Mathf::DeltaAngle(out[i], e[i]), 0.0f, 2e-3f)
          << "axis " << i << " of " << testing_util::Str(e);
    }
    EXPECT_TRUE(SameRotation(Quaternion::Euler(out), Quaternion::Euler(e)));
  }
}

// At a pitch of 90 or -90, yaw and roll turn about the same line and cannot be told apart. The
// angles that come back may differ from those given, so the rotations are compared instead.
TEST(Quaternion, StraightUpOrDownStillGivesTheSameRotation) {
  for (const Vector3& e : {Vector3(90, 30, 20), Vector3(-90, 100, -40)}) {
    Vector3 out = Quaternion::Euler(e).eulerAngles();
    EXPECT_TRUE(SameRotation(Quaternion::Euler(out), Quaternion::Euler(e))) << testing_util::Str(out);
  }
}

// Positive yaw turns +z toward +x; roll is applied first, then pitch, then yaw.
TEST(Quaternion, EulerAxesAndOrder) {
  // The rows with two angles give away the order. For (0, 90, 90), roll takes up to left and yaw
  // takes left to forward; with yaw first, up would stay put and roll would end at left.
  struct Case {
    Vector3 euler, in, out;
  } cases[] = {
      {{0, 90, 0}, Vector3::forward(), Vector3::right()},
      {{0, -90, 0}, Vector3::forward(), Vector3::left()},
      {{90, 0, 0}, Vector3::forward(), Vector3::down()},  // positive pitch looks down
      {{0, 0, 90}, Vector3::right(), Vector3::up()},
      {{0, 90, 90}, Vector3::up(), Vector3::forward()},     // roll before yaw
      {{90, 0, 90}, Vector3::right(), Vector3::forward()},  // roll before pitch
      {{90, 90, 0}, Vector3::up(), Vector3::right()},       // pitch before yaw
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.out)) << "Euler" << testing_util::Str(c.euler);
}

TEST(Quaternion, LookRotationPointsForwardAndKeepsUpClose) {
  struct Case {
    Vector3 forward, up;
  } cases[] = {
      {{0, 0, 1}, {0, 1, 0}},       {{1, 0, 0}, {0, 1, 0}},     {{1, 2, 3}, {0, 1, 0}},
      {{-1, -0.5f, -2}, {1, 1, 0}}, {{0, 0, -5}, {0, 0.2f, 1}}, {{0.3f, -4, 0.1f}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    Vector3 f = c.forward.normalized();
    // Compared with the unit direction, so the length of the forward argument must not matter: (0,
    // 0, -5) counts as (0, 0, -1).
    EXPECT_TRUE(Near(q * Vector3::forward(), f));
    // Up is the given up with its forward part removed.
    Vector3 expectedUp = Vector3::ProjectOnPlane(c.up, f).normalized();
    EXPECT_TRUE(Near(q * Vector3::up(), expectedUp));
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
  }
  // Leaving out the up argument has to work too; facing +x is a yaw of 90.
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
}

TEST(Quaternion, LookRotationDegenerateInputs) {
  // A zero vector gives no direction to face, so the result is no rotation at all.
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity()));
  // Up parallel to forward: forward still honoured.
  Quaternion q = Quaternion::LookRotation({0, 3, 0}, Vector3::up());
  // Taking the forward part out of this up vector leaves nothing, so the roll is open and the test
  // does not check it.
  EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::up()));
}

TEST(Quaternion, RotatesVectorsLikeItsMatrixAndComposes) {
  const Vector3 eulers[] = {{0, 0, 0}, {10, 20, 30}, {-70, 135, 10}, {45, -45, 180}, {89, 1, -89}};
  const Vector3 v(0.3f, -1.2f, 2.5f);
  for (const Vector3& e : eulers) {
    Quaternion q = Quaternion::Euler(e);
    EXPECT_TRUE(Near(q * v, Matrix4x4::Rotate(q).MultiplyVector(v))) << testing_util::Str(e);
    Quaternion p = Quaternion::AngleAxis(33, {1, 1, 0});
    // The product turns v by p first and then by q, the same order as in matrix products.
    EXPECT_TRUE(Near((q * p) * v, q * (p * v)));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
  }
}

// For opposite directions the cross product is zero and gives no axis, and any perpendicular half
// turn is a right answer. The test therefore checks where the vector lands, not which quaternion
// was chosen. Lengths are ignored, as the row ending in (0, 0, -2) shows.
TEST(Quaternion, FromToRotationIncludingOpposite) {
  struct Case {
    Vector3 from, to;
  } cases[] = {
      {{1, 0, 0}, {0, 0, 1}}, {{1, 2, 3}, {-3, 1, 0.5f}}, {{0, 0, 1}, {0, 0, -2}}, {{1, 0, 0}, {-1, 0, 0}}};
  for (const Case& c : cases)
    EXPECT_TRUE(Near(Quaternion::FromToRotation(c.from, c.to) * c.from.normalized(), c.to.normalized()));
}

TEST(Quaternion, InterpolationClampsAndTakesShortWay) {
  Quaternion a = Quaternion::Euler(0, 10, 0);
  Quaternion b = Quaternion::Euler(0, 100, 0);
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2), b));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1), a));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 55, 0)));
  Quaternion l = Quaternion::Lerp(a, b, 0.3f);
  // Blending the components of two different unit quaternions gives something shorter than 1, so
  // this holds only if the result is normalised again.
  EXPECT_NEAR(Quaternion::Dot(l, l), 1.0f, 1e-5f);
  // -b is the same rotation; interpolation must not swing the long way round.
  Quaternion nb{-b.x, -b.y, -b.z, -b.w};
  // The long way round would sweep 270 degrees and have its midpoint at a yaw of 235 instead of
  // 55.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, nb, 0.5f), Quaternion::Euler(0, 55, 0)));
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  // The whole turn is 90 degrees, so a step of 30 is taken in full, while the step of 500 below
  // has to stop at b.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(a, b, 30), a), 30.0f, 1e-3f);
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 500), b));
}

}  // namespace
}  // namespace engine::math

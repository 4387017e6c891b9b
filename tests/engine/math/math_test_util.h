/*
 * Comparison helpers for the math tests that return an AssertionResult, so a failed EXPECT_TRUE
 * prints both operands instead of just "false".
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine::math::testing_util {

inline std::string Str(const Vector3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  // A NaN component makes this comparison false, so it is reported as a failure.
  if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Str(a) << " is not within " << tol << " of " << Str(b);
}

// Same rotation (q and -q are equal).
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tol = 1e-4f) {
  // For unit quaternions the dot is the cosine of half the angle between them, so the default
  // tolerance accepts about 1.6 degrees.
  float d = std::fabs(Quaternion::Dot(a, b));
  if (d > 1.0f - tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y << ", "
         << b.z << ", " << b.w << "), |dot| " << d;
}

}  // namespace engine::math::testing_util

/*
 * Checks matrix construction, inversion and point transforms against properties that must hold,
 * such as a product giving the identity or a box corner landing on a cube corner. Storage is
 * column-major and vectors multiply from the right, so the rightmost factor acts first. The
 * projection tests fix the camera convention: it looks along +z, and depth runs from -1 at the
 * near plane to 1 at the far plane.
 */
#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

#include "engine/math/mathf.h"
#include "tests/engine/math/math_test_util.h"

namespace engine::math {
namespace {

using testing_util::Near;

void ExpectIdentity(const Matrix4x4& m, float tol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m.at(r, c), r == c ? 1.0f : 0.0f, tol) << "at(" << r << ", " << c << ")";
}

// The bottom row is 3, -2, 1, 5, so an inverse that takes it to be 0, 0, 0, 1 fails on this
// matrix.
Matrix4x4 General() {
  Matrix4x4 m;
  const float v[16] = {2, -1, 0, 3, 0.5f, 4, 1, -2, 1, 0, 3, 1, -1, 2, 0.25f, 5};
  for (int i = 0; i < 16; ++i) m.m[i] = v[i];
  return m;
}

TEST(Matrix4x4, InverseTimesMatrixIsIdentity) {
  const Matrix4x4 cases[] = {
      Matrix4x4::TRS({1, -2, 30}, Quaternion::Euler(20, 130, -45), {2, 0.5f, 3}),
      Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000),
      Matrix4x4::LookAt({5, 3, -7}, {0, 1, 0}, Vector3::up()),
      General(),
  };
  for (const Matrix4x4& m : cases) {
    // Both orders are checked, since rounding errors differ between them.
    ExpectIdentity(m.inverse() * m, 1e-4f);
    ExpectIdentity(m * m.inverse(), 1e-4f);
  }
}

TEST(Matrix4x4, SingularInverseIsZeroNotInfinite) {
  // A zero scale on y flattens space, so the determinant is 0 and dividing by it would fill the
  // result with infinities or NaN.
  Matrix4x4 m = Matrix4x4::Scale({1, 0, 1});
  for (float v : m.inverse().m) EXPECT_EQ(v, 0.0f);
}

TEST(Matrix4x4, TrsScalesThenRotatesThenTranslates) {
  Vector3 t(1, 2, 3), s(2, 3, 4);
  Quaternion r = Quaternion::Euler(10, 70, -20);
  Matrix4x4 trs = Matrix4x4::TRS(t, r, s);
  Matrix4x4 product = Matrix4x4::Translate(t) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(s);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(trs.m[i], product.m[i], 1e-5f);
  Vector3 p(0.5f, -1, 2);
  EXPECT_TRUE(Near(trs.MultiplyPoint3x4(p), t + r * Vector3::Scale(s, p)));
  // A direction takes the rotation and scale but not the translation, so t is absent here.
  EXPECT_TRUE(Near(trs.MultiplyVector(p), r * Vector3::Scale(s, p)));
  // Column-major storage: translation lives in the last column.
  EXPECT_EQ(trs.m[12], t.x);
  EXPECT_EQ(trs.m[14], t.z);
}

TEST(Matrix4x4, PerspectiveMapsFrustumIntoClipCube) {
  Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.5f, 100);
  EXPECT_TRUE(Near(p.MultiplyPoint({0, 0, 0.5f}), {0, 0, -1}));
  EXPECT_TRUE(Near(p.MultiplyPoint({0, 0, 100}), {0, 0, 1}, 1e-3f));
  // At depth 5 the half height is 5 * tan(30) = 2.89 and the half width 1.5 times that, 4.33, so
  // the first point is well inside.
  for (const Vector3& v : {Vector3(1, 1, 5), Vector3(-3, 2, 20), Vector3(10, -5, 90)}) {
    Vector3 ndc = p.MultiplyPoint(v);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GT(ndc[i], -1.0f) << testing_util::Str(v);
      EXPECT_LT(ndc[i], 1.0f) << testing_util::Str(v);
    }
    // After the divide, a point behind the camera can still land on ordinary x and y, so the sign
    // of w is what tells front from back.
    EXPECT_GT(p.MultiplyW(v), 0.0f);
  }
  // Right and up stay right and up; the top edge of the vertical fov lands on y = 1.
  EXPECT_GT(p.MultiplyPoint({1, 0, 5}).x, 0.0f);
  EXPECT_NEAR(p.MultiplyPoint({0, 10 * std::tan(30 * Mathf::Deg2Rad), 10}).y, 1.0f, 1e-4f);
  EXPECT_LT(p.MultiplyW({0, 0, -5}), 0.0f);  // behind the camera
}

TEST(Matrix4x4, LookAtIsInverseOfCameraPose) {
  Vector3 eye(5, 3, -7), target(0, 1, 0);
  Matrix4x4 view = Matrix4x4::LookAt(eye, target, Vector3::up());
  EXPECT_TRUE(Near(view.MultiplyPoint3x4(eye), Vector3::zero()));
  // The target lies straight ahead, at a depth equal to its distance: the square root of 25 + 4 +
  // 49, about 8.83.
  EXPECT_TRUE(Near(view.MultiplyPoint3x4(target), {0, 0, (target - eye).magnitude()}));
  Matrix4x4 pose = Matrix4x4::TRS(eye, Quaternion::LookRotation(target - eye, Vector3::up()), Vector3::one());
  ExpectIdentity(view * pose, 1e-4f);
  // A point above the target is up in camera space; one to the camera's right is +x.
  Matrix4x4 simple = Matrix4x4::LookAt({0, 0, -10}, Vector3::zero(), Vector3::up());
  // The eye sits at z = -10 looking along +z, so a point at z = 0 has depth 10 and keeps its x and
  // y.
  EXPECT_TRUE(Near(simple.MultiplyPoint3x4({1, 2, 0}), {1, 2, 10}));
}

TEST(Matrix4x4, OrthoMapsBoxIntoClipCube) {
  // Arguments run left, right, bottom, top, near, far; depth 1 maps to -1 and depth 11 to 1.
  Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
  EXPECT_TRUE(Near(o.MultiplyPoint({-4, -2, 1}), {-1, -1, -1}));
  EXPECT_TRUE(Near(o.MultiplyPoint({4, 2, 11}), {1, 1, 1}));
}

}  // namespace
}  // namespace engine::math

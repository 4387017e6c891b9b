/*
 * Builds, combines and applies 4x4 transforms for column vectors, so in A * B the right-hand
 * factor acts first. The builders start from the default identity and overwrite only the entries
 * they need, except Perspective, which starts from Zero. Points are transformed by
 * MultiplyPoint3x4 when the matrix is affine, and by MultiplyPoint when a projection needs its
 * divide by w.
 */
#include "engine/math/matrix4x4.h"

#include "engine/math/mathf.h"

namespace engine::math {

namespace {

Matrix4x4 Zero() {
  Matrix4x4 z;
  for (float& v : z.m) v = 0.0f;
  return z;
}

}  // namespace

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
  Matrix4x4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
  Matrix4x4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

// Expects a unit quaternion and does not normalise it; another length would distort the result.
// For (0, 0, 0.7071, 0.7071), a quarter turn about z, the first column comes out as (0, 1, 0), so
// x turns onto y.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix4x4 r;
  r.at(0, 0) = 1 - 2 * (y * y + z * z);
  r.at(0, 1) = 2 * (x * y - w * z);
  r.at(0, 2) = 2 * (x * z + w * y);
  r.at(1, 0) = 2 * (x * y + w * z);
  r.at(1, 1) = 1 - 2 * (x * x + z * z);
  r.at(1, 2) = 2 * (y * z - w * x);
  r.at(2, 0) = 2 * (x * z - w * y);
  r.at(2, 1) = 2 * (y * z + w * x);
  r.at(2, 2) = 1 - 2 * (x * x + y * y);
  return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
  // T * R * S without the two full products: scale R's columns, then set the translation.
  Matrix4x4 r = Rotate(q);
  // Scaling acts before rotation, so each column of R takes the factor of its own axis. The bottom
  // row stays 0, 0, 0, 1.
  for (int row = 0; row < 3; ++row) {
    r.at(row, 0) *= s.x;
    r.at(row, 1) *= s.y;
    r.at(row, 2) *= s.z;
  }
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
  // Cotangent of the half angle: 90 degrees gives 1. The aspect must not be zero, and the two
  // depths must differ.
  float f = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 r = Zero();
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  // Camera looks down +z; w takes view z, so near maps to -1 and far to +1 after the divide.
  r.at(2, 2) = (zFar + zNear) / (zFar - zNear);
  // With near 1 and far 3 the depth row is 2z - 3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3
  // = 1.
  r.at(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
  r.at(3, 2) = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 r;
  // Each pair of bounds must differ. With left 0 and right 800 the scale is 0.0025 and the offset
  // -1, so x = 800 lands on 1.
  r.at(0, 0) = 2.0f / (right - left);
  r.at(1, 1) = 2.0f / (top - bottom);
  r.at(2, 2) = 2.0f / (zFar - zNear);
  r.at(0, 3) = -(right + left) / (right - left);
  r.at(1, 3) = -(top + bottom) / (top - bottom);
  r.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return r;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
  Vector3 f = (target - eye).normalized();
  // A zero direction, as when eye and target coincide, falls back to looking along +z.
  if (f.sqrMagnitude() == 0.0f) f = Vector3::forward();
  Vector3 r = Vector3::Cross(up, f);
  if (r.sqrMagnitude() < 1e-10f) {
    // Looking along `up`: any right vector perpendicular to the view will do.
    r = Vector3::Cross(Vector3::forward(), f);
    // The view runs along z itself, so the previous cross product vanished as well; up is then
    // perpendicular to it.
    if (r.sqrMagnitude() < 1e-10f) r = Vector3::Cross(Vector3::up(), f);
  }
  r = r.normalized();
  // Already unit length, because f and r are perpendicular unit vectors.
  Vector3 u = Vector3::Cross(f, r);
  // Rows are the camera axes in world space, so this is the inverse of the camera's pose.
  Matrix4x4 v;
  const Vector3 axes[3] = {r, u, f};
  for (int row = 0; row < 3; ++row) {
    v.at(row, 0) = axes[row].x;
    v.at(row, 1) = axes[row].y;
    v.at(row, 2) = axes[row].z;
    // Moves the eye to the origin. For an eye at (0, 0, -10) looking along +z, the last row's
    // entry is 10, so the world origin lies at view depth 10.
    v.at(row, 3) = -Vector3::Dot(axes[row], eye);
  }
  return v;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
      r.at(row, col) = s;
    }
  }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  Vector3 v = MultiplyPoint3x4(p);
  float w = MultiplyW(p);
  // An affine matrix gives w = 1 and the divide changes nothing. At w = 0 there is no finite
  // point, and the undivided value is returned.
  return w != 0.0f ? v / w : v;
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Treats v as having w = 0. Normals under non-uniform scale need the inverse transpose instead of
// this matrix.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

// For a Perspective matrix this is the view depth, so its sign tells whether a point is in front
// of the camera.
float Matrix4x4::MultiplyW(const Vector3& p) const {
  return at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
}

Matrix4x4 Matrix4x4::inverse() const {
  // Cofactor expansion in double; the 2x2 sub-determinants are shared between cofactors.
  double a[16];
  for (int i = 0; i < 16; ++i) a[i] = m[i];
  auto e = [&](int row, int col) { return a[col * 4 + row]; };

  // s0 to s5 are the 2x2 determinants of the top two rows, c0 to c5 those of the bottom two. The
  // numbering pairs complementary columns: s0 covers columns 0 and 1, c5 covers 2 and 3. The
  // determinant and cofactors below depend on that pairing.
  double s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  double s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  double s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  double s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  double s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  double s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  double c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  double c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  double c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  double c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  double c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  double c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);

  double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // A singular matrix has no inverse; hand back zeros rather than infinities.
  if (det == 0.0 || !std::isfinite(det)) return Zero();
  // Only an exactly zero or non-finite determinant was turned away, so a nearly singular matrix
  // yields very large entries.
  double inv = 1.0 / det;

  double b[4][4];  // b[row][col]
  // Entry [row][col] is the cofactor of (col, row) over the determinant. For a uniform scale of 2,
  // det is 8 and c5 is 2, so b[0][0] = 2 * 2 / 8 = 0.5.
  b[0][0] = (e(1, 1) * c5 - e(1, 2) * c4 + e(1, 3) * c3) * inv;
  b[0][1] = (-e(0, 1) * c5 + e(0, 2) * c4 - e(0, 3) * c3) * inv;
  b[0][2] = (e(3, 1) * s5 - e(3, 2) * s4 + e(3, 3) * s3) * inv;
  b[0][3] = (-e(2, 1) * s5 + e(2, 2) * s4 - e(2, 3) * s3) * inv;
  b[1][0] = (-e(1, 0) * c5 + e(1, 2) * c2 - e(1, 3) * c1) * inv;
  b[1][1] = (e(0, 0) * c5 - e(0, 2) * c2 + e(0, 3) * c1) * inv;
  b[1][2] = (-e(3, 0) * s5 + e(3, 2) * s2 - e(3, 3) * s1) * inv;
  b[1][3] = (e(2, 0) * s5 - e(2, 2) * s2 + e(2, 3) * s1) * inv;
  b[2][0] = (e(1, 0) * c4 - e(1, 1) * c2 + e(1, 3) * c0) * inv;
  b[2][1] = (-e(0, 0) * c4 + e(0, 1) * c2 - e(0, 3) * c0) * inv;
  b[2][2] = (e(3, 0) * s4 - e(3, 1) * s2 + e(3, 3) * s0) * inv;
  b[2][3] = (-e(2, 0) * s4 + e(2, 1) * s2 - e(2, 3) * s0) * inv;
  b[3][0] = (-e(1, 0) * c3 + e(1, 1) * c1 - e(1, 2) * c0) * inv;
  b[3][1] = (e(0, 0) * c3 - e(0, 1) * c1 + e(0, 2) * c0) * inv;
  b[3][2] = (-e(3, 0) * s3 + e(3, 1) * s1 - e(3, 2) * s0) * inv;
  b[3][3] = (e(2, 0) * s3 - e(2, 1) * s1 + e(2, 2) * s0) * inv;

  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r.at(row, col) = static_cast<float>(b[row][col]);
  return r;
}

// For a pure rotation this equals the inverse, at far less cost.
Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r.at(row, col) = at(col, row);
  return r;
}

}  // namespace engine::math

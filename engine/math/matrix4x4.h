#pragma once
#include "engine/math/quaternion.h"

namespace engine::math {

// Column-major 4x4 matrix acting on column vectors: m[col*4 + row].
struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
  static Matrix4x4 Translate(const Vector3& t);
  static Matrix4x4 Scale(const Vector3& s);
  static Matrix4x4 Rotate(const Quaternion& r);
  // Left-handed perspective (z forward), fov vertical in degrees; maps depth to [-1, 1].
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
  // Same depth convention as Perspective: zNear maps to -1, zFar to +1.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // World-to-camera for an eye at `eye` looking toward `target` (camera +z forward, +y up, +x right).
  static Matrix4x4 LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(const Vector3& p) const;     // with perspective divide
  Vector3 MultiplyPoint3x4(const Vector3& p) const;  // affine
  Vector3 MultiplyVector(const Vector3& v) const;    // no translation
  float MultiplyW(const Vector3& p) const;
  // Zero matrix when singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
};

}  // namespace engine::math

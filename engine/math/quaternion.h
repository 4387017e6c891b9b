/*
 * Represents a rotation as a quaternion whose default is identity, with angles given in degrees.
 * Products compose right to left: (a * b) * v turns v by b, then by a. The component constructor
 * stores values as given, so callers supplying raw numbers should use normalized() before rotating
 * vectors.
 */
#pragma once
#include "engine/math/vector3.h"

namespace engine::math {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  // Degrees. Applies roll (z), then pitch (x), then yaw (y).
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
  static Quaternion AngleAxis(float degrees, const Vector3& axis);
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  // The conjugate, which is the inverse only at unit length.
  static Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
  // Normalised linear interpolation, t clamped to [0, 1].
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
  static float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Angle(const Quaternion& a, const Quaternion& b);

  // Each in [0, 360).
  Vector3 eulerAngles() const;
  Quaternion normalized() const;

  Quaternion operator*(const Quaternion& o) const;
  Vector3 operator*(const Vector3& v) const;
  // Tolerant comparison meant for unit quaternions, whose dot is 1 when they match. The sign
  // counts: q against -q gives -1 and is unequal.
  bool operator==(const Quaternion& o) const { return Dot(*this, o) > 1.0f - 1e-6f; }
};

}  // namespace engine::math

/*
 * Defines a vector of three floats as a plain value type, with its arithmetic, products and length
 * functions inline and the longer geometric operations only declared. Binary operators return new
 * values, while the compound ones and Normalize write in place. Whatever needs a square root is
 * left non-constexpr, so constant expressions can use sqrMagnitude but not magnitude.
 */
#pragma once
#include <cmath>

#include "engine/math/vector2.h"

namespace engine::math {

// x right, y up, z forward (left-handed).
struct Vector3 {
  // A default-constructed vector is zero, so it can start a running sum, as `weighted` does in
  // BodyBuilder::RebuildBody.
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0) {}
  constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  // Explicit, so z is not dropped without a visible cast.
  constexpr explicit operator Vector2() const { return {x, y}; }

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // The divisor must not be zero, or the result holds infinities or NaN; callers test the length
  // first.
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(const Vector3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  Vector3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  // Exact comparison by component, without tolerance; a vector holding NaN is not equal even to
  // itself.
  constexpr bool operator==(const Vector3&) const = default;
  // 0 is x, 1 is y and any other index gives z, with no range check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const {
    float m = magnitude();
    // Lengths up to 1e-5, and NaN lengths, give the zero vector, so the result is not always of
    // unit length. BuildJoint relies on this to detect an unusable axis.
    return m > 1e-5f ? *this / m : zero();
  }
  void Normalize() { *this = normalized(); }

  static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Perpendicular to both inputs; swapping them flips the sign. Cross(right, up) is (0, 0, 1),
  // which is forward.
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
  // Parameter clamped to [0, 1].
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
  // t outside [0, 1] extrapolates: from 1 to 3 with t = 2 gives 5.
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
  // Rotates `current` toward `target` by at most maxRadiansDelta and changes its length by at most
  // maxMagnitudeDelta.
  static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta);
  // t is clamped to [0, 1]. Direction turns at an even rate while length changes linearly, so
  // lengths 1 and 3 give 2 at the midpoint.
  static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
  // Unsigned angle in degrees.
  static float Angle(const Vector3& from, const Vector3& to);
  // Angle in degrees, negative when dot(axis, cross(from, to)) < 0.
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
  // onNormal need not be of unit length; a near-zero one gives the zero vector, which makes
  // ProjectOnPlane return v unchanged.
  static Vector3 Project(const Vector3& v, const Vector3& onNormal);
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
  static Vector3 Min(const Vector3& a, const Vector3& b);
  static Vector3 Max(const Vector3& a, const Vector3& b);
  // Critically damped spring toward target; velocity is the caller's state.
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float deltaTime, float maxSpeed = INFINITY);
};

constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace engine::math

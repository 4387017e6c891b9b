/*
 * Builds, combines and interpolates rotations stored as quaternions. Euler composes AngleAxis
 * turns, while LookRotation makes an orthonormal basis and hands it to FromMatrix. Since q and -q
 * are the same rotation, the interpolations and Angle look at the sign of the dot product to take
 * the shorter way. Interpolated results are normalised, because rotating a vector assumes unit
 * length.
 */
#include "engine/math/quaternion.h"

#include <algorithm>

#include "engine/math/mathf.h"

namespace engine::math {

namespace {

// Rotation matrix (rows of the basis: r[row][col]) to a unit quaternion; Shepperd's method keeps
// the division away from small numbers.
Quaternion FromMatrix(const double r[3][3]) {
  double trace = r[0][0] + r[1][1] + r[2][2];
  double x, y, z, w;
  // The trace of a rotation is 4w^2 - 1, so s is 4w; identity has trace 3, s = 4 and w = 1. The
  // other branches do the same for whichever of x, y and z is largest.
  if (trace > 0.0) {
    double s = std::sqrt(trace + 1.0) * 2.0;
    w = 0.25 * s;
    x = (r[2][1] - r[1][2]) / s;
    y = (r[0][2] - r[2][0]) / s;
    z = (r[1][0] - r[0][1]) / s;
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2.0;
    w = (r[2][1] - r[1][2]) / s;
    x = 0.25 * s;
    y = (r[0][1] + r[1][0]) / s;
    z = (r[0][2] + r[2][0]) / s;
  } else if (r[1][1] > r[2][2]) {
    double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2.0;
    w = (r[0][2] - r[2][0]) / s;
    x = (r[0][1] + r[1][0]) / s;
    y = 0.25 * s;
    z = (r[1][2] + r[2][1]) / s;
  } else {
    double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2.0;
    w = (r[1][0] - r[0][1]) / s;
    x = (r[0][2] + r[2][0]) / s;
    y = (r[1][2] + r[2][1]) / s;
    z = 0.25 * s;
  }
  return Quaternion(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                    static_cast<float>(w))
      .normalized();
}

// Maps to [0, 360): -90 becomes 270.
float WrapDegrees(double deg) {
  float d = static_cast<float>(std::fmod(deg, 360.0));
  if (d < 0.0f) d += 360.0f;
  // A tiny negative angle rounds up to 360 in float; that is 0.
  if (d >= 360.0f) d = 0.0f;
  return d == 0.0f ? 0.0f : d;  // no -0
}

// Does not limit t; the callers do so.
Quaternion SlerpUnclamped(const Quaternion& a, Quaternion b, float t) {
  float dot = Quaternion::Dot(a, b);
  // Take the short way round.
  if (dot < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa, wb;
  // For nearly equal rotations sinTheta approaches zero, so plain linear weights replace the
  // division; the final normalisation restores unit length.
  if (dot > 0.9995f) {
    wa = 1.0f - t;
    wb = t;
  } else {
    float theta = std::acos(std::min(dot, 1.0f));
    float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb)
      .normalized();
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.0f) return identity();
  // A quaternion acts on a vector from both sides, so it holds half the angle: 90 degrees about z
  // is (0, 0, 0.7071, 0.7071).
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  // Roll first, then pitch, then yaw.
  Quaternion qx = AngleAxis(x, Vector3::right());
  Quaternion qy = AngleAxis(y, Vector3::up());
  Quaternion qz = AngleAxis(z, Vector3::forward());
  // The rightmost factor acts first. eulerAngles relies on this same order.
  return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
  Quaternion q = normalized();
  double x = q.x, y = q.y, z = q.z, w = q.w;
  // The matrix entries that R = Ry * Rx * Rz exposes the angles through.
  double r02 = 2.0 * (x * z + w * y);
  double r12 = 2.0 * (y * z - w * x);
  double r22 = 1.0 - 2.0 * (x * x + y * y);
  double r10 = 2.0 * (x * y + w * z);
  double r11 = 1.0 - 2.0 * (x * x + z * z);
  double r00 = 1.0 - 2.0 * (y * y + z * z);
  double r20 = 2.0 * (x * z - w * y);

  double cosPitch = std::hypot(r02, r22);
  // r12 is -sin(pitch), and cosPitch is never negative, so pitch lies within 90 degrees of level
  // before wrapping. A steeper input returns as an equivalent triple: Euler(100, 0, 0) reads back
  // as about (80, 180, 180).
  double pitch = std::atan2(-r12, cosPitch);
  double yaw, roll;
  if (cosPitch > 1e-5) {
    yaw = std::atan2(r02, r22);
    roll = std::atan2(r10, r11);
  } else {
    // Straight up or down: yaw and roll turn about the same axis; give it all to yaw.
    yaw = std::atan2(-r20, r00);
    roll = 0.0;
  }
  constexpr double kToDeg = 180.0 / 3.14159265358979323846;
  return {WrapDegrees(pitch * kToDeg), WrapDegrees(yaw * kToDeg), WrapDegrees(roll * kToDeg)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vector3 right = Vector3::Cross(up, f);
  if (right.sqrMagnitude() < 1e-10f) {
    // Up is parallel to forward (or zero): any roll is as good; take the shortest turn to forward.
    return FromToRotation(Vector3::forward(), f);
  }
  right = right.normalized();
  // Recomputed from f and right, so up is only a hint and need not be perpendicular to forward.
  Vector3 u = Vector3::Cross(f, right);
  // The columns are where the x, y and z axes end up.
  const double r[3][3] = {{right.x, u.x, f.x}, {right.y, u.y, f.y}, {right.z, u.z, f.z}};
  return FromMatrix(r);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = from.normalized();
  Vector3 b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  float dot = Vector3::Dot(a, b);
  // Needs its own branch, because the cross product and 1 + dot both approach zero here and leave
  // nothing to normalise.
  if (dot < -1.0f + 1e-6f) {
    // Opposite: half a turn about any axis perpendicular to `from`.
    Vector3 axis = Vector3::Cross(a, Vector3::right());
    // `from` lies along the x axis, so cross with y instead.
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(a, Vector3::up());
    axis = axis.normalized();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  Vector3 c = Vector3::Cross(a, b);
  // Normalising (a x b, 1 + dot) yields the half-angle form without trigonometry. Turning x onto y
  // gives (0, 0, 1, 1), which becomes (0, 0, 0.7071, 0.7071).
  return Quaternion(c.x, c.y, c.z, 1.0f + dot).normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  float s = 1.0f - t;
  float u = t * sign;
  return Quaternion(a.x * s + b.x * u, a.y * s + b.y * u, a.z * s + b.z * u, a.w * s + b.w * u).normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  // Avoids dividing by zero below, and ends exactly on the target.
  if (angle == 0.0f) return to;
  // The fraction of the whole turn: 30 of 90 degrees gives t = 1/3. The cap at 1 prevents
  // overshoot.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // Rounding can push the dot above 1, where acos gives NaN.
  float dot = std::min(std::fabs(Dot(a, b)), 1.0f);
  // Turns under about 0.16 degrees count as 0, so RotateTowards finishes such a remainder at once.
  return dot > 1.0f - 1e-6f ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::normalized() const {
  float mag = std::sqrt(Dot(*this, *this));
  if (mag < Mathf::Epsilon) return identity();
  return {x / mag, y / mag, z / mag, w / mag};
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
          w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(const Vector3& v) const {
  // v' = v + 2w (q x v) + 2 q x (q x v)
  Vector3 q(x, y, z);
  Vector3 t = Vector3::Cross(q, v) * 2.0f;
  return v + t * w + Vector3::Cross(q, t);
}

}  // namespace engine::math

/*
 * Computes interpolation, limited-step movement, rotation, angles, projection and damped following
 * for three-component float vectors. Nothing is kept between calls; the one running value, the
 * velocity in SmoothDamp, belongs to the caller. RotateTowards and Slerp share a scheme: split
 * both inputs into length and direction, find a unit vector at right angles to the start direction
 * in the plane of the turn, then mix the two by cosine and sine. Both fall back to straight-line
 * movement when a length is near zero or the directions almost coincide.
 */
#include "engine/math/vector3.h"

#include <algorithm>

#include "engine/math/mathf.h"

namespace engine::math {

namespace {

// Compared with squared lengths, so it stands for a length of 1e-5, the cutoff normalized() uses
// too.
constexpr float kNearZeroSqr = 1e-10f;

// Any unit vector perpendicular to the unit vector n.
Vector3 AnyPerpendicular(const Vector3& n) {
  Vector3 p = Vector3::Cross(n, Vector3::up());
  // For n = (0, 1, 0) the first product is zero. A unit vector cannot lie along both axes, so the
  // second one is usable.
  if (p.sqrMagnitude() < 1e-6f) p = Vector3::Cross(n, Vector3::right());
  return p.normalized();
}

}  // namespace

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  Vector3 diff = target - current;
  float sqr = diff.sqrMagnitude();
  // Testing for zero first keeps the division below valid. A negative maxDelta skips the snap and
  // moves away: from (0, 0, 0) toward (10, 0, 0) with -2 gives (-2, 0, 0).
  if (sqr == 0.0f || (maxDelta >= 0.0f && sqr <= maxDelta * maxDelta)) return target;
  return current + diff / std::sqrt(sqr) * maxDelta;
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  float currentMag = current.magnitude();
  float targetMag = target.magnitude();
  // Without a direction on either side there is nothing to rotate; just move.
  if (currentMag * currentMag < kNearZeroSqr || targetMag * targetMag < kNearZeroSqr)
    return MoveTowards(current, target, maxMagnitudeDelta);

  Vector3 from = current / currentMag;
  Vector3 to = target / targetMag;
  float dot = Dot(from, to);
  if (dot > 1.0f - 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);

  float angle = std::acos(std::clamp(dot, -1.0f, 1.0f));
  // Unit vector in the rotation plane, perpendicular to `from`, on the side of `to`.
  Vector3 side = dot < -1.0f + 1e-6f ? Cross(AnyPerpendicular(from), from) : (to - from * dot).normalized();
  // A negative step turns away from the target, but never past the opposite direction.
  float step = std::clamp(maxRadiansDelta, angle - Mathf::PI, angle);
  // With 90 degrees between the inputs and a 30 degree step this is 0.866 of `from` plus 0.5 of
  // `side`.
  Vector3 dir = (from * std::cos(step) + side * std::sin(step)).normalized();
  return dir * Mathf::MoveTowards(currentMag, targetMag, maxMagnitudeDelta);
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
  t = Mathf::Clamp01(t);
  float magA = a.magnitude();
  float magB = b.magnitude();
  if (magA * magA < kNearZeroSqr || magB * magB < kNearZeroSqr) return LerpUnclamped(a, b, t);
  Vector3 from = a / magA;
  Vector3 to = b / magB;
  float dot = std::clamp(Dot(from, to), -1.0f, 1.0f);
  if (dot > 1.0f - 1e-6f) return LerpUnclamped(a, b, t);
  float angle = std::acos(dot);
  // For opposite directions to - from * dot is almost zero and has no usable direction, so an
  // arbitrary perpendicular picks the plane of the half turn.
  Vector3 side = dot < -1.0f + 1e-6f ? Cross(AnyPerpendicular(from), from) : (to - from * dot).normalized();
  float theta = angle * t;
  Vector3 dir = from * std::cos(theta) + side * std::sin(theta);
  return dir * Mathf::LerpUnclamped(magA, magB, t);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  // denom is the product of both lengths, so a zero vector gives 0 degrees instead of a division
  // by zero.
  if (denom < 1e-15f) return 0.0f;
  float dot = std::clamp(Dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float angle = Angle(from, to);
  return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
  float sqr = onNormal.sqrMagnitude();
  if (sqr < Mathf::Epsilon) return zero();
  // Dividing by the squared length lets onNormal have any length: (3, 4, 0) onto (2, 0, 0) is 6 /
  // 4 * 2 = 3 along x.
  return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  return v - Project(v, planeNormal);
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
  float sqr = v.sqrMagnitude();
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float deltaTime, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Rational approximation of e^-x for x >= 0: x = 1 gives 1 / 2.715 = 0.368.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  // Limit how far the spring may pull in one go (maxSpeed over one smoothing time).
  Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  Vector3 clampedTarget = current - change;

  Vector3 temp = (currentVelocity + change * omega) * deltaTime;
  currentVelocity = (currentVelocity - temp * omega) * exp;
  Vector3 output = clampedTarget + (change + temp) * exp;

  // Never overshoot: once past the original target, settle on it.
  if (Dot(target - current, output - target) > 0.0f) {
    output = target;
    currentVelocity = zero();
  }
  return output;
}

}  // namespace engine::math

/*
 * Implements scalar helpers for wrapping, easing, angles in degrees and conversion to int. The
 * angle functions all rest on DeltaAngle, which uses Repeat to find the shorter signed turn. No
 * state is kept here: SmoothDamp's velocity lives with the caller and must be passed back on each
 * step.
 */
#include "engine/math/mathf.h"

#include <algorithm>
#include <climits>

namespace engine::math {

float Mathf::Repeat(float t, float length) {
  if (length == 0.0f) return 0.0f;
  // floor makes negatives wrap upward: Repeat(-30, 360) is 330. Rounding can still yield length
  // itself for a tiny negative t.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // Rises then falls over 2 * length: PingPong(5, 3) is 3 - |5 - 3| = 1.
  return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // Brings the result to at most 180 either way: from 350 to 10, Repeat gives 20.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // The cubic 3t^2 - 2t^3 has zero slope at both ends; 0.25 becomes 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float deltaTime, float maxSpeed) {
  // Keeps the division below finite when smoothTime is zero.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Rational approximation of e^-x.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  // Limit how far the spring may pull in one go (maxSpeed over one smoothing time).
  float maxChange = maxSpeed * smoothTime;
  float change = Clamp(current - target, -maxChange, maxChange);
  float clampedTarget = current - change;

  float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  float output = clampedTarget + (change + temp) * exp;

  // Never overshoot: once past the original target, settle on it.
  if ((target - current) * (output - target) > 0.0f) {
    output = target;
    currentVelocity = 0.0f;
  }
  return output;
}

bool Mathf::Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

int Mathf::ToIntSaturated(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int Mathf::AddSaturated(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Addition overflows only when both operands have the same sign, so b alone tells which end was
  // passed.
  return b > 0 ? INT_MAX : INT_MIN;
}

int Mathf::RoundToInt(float v) {
  if (std::isnan(v)) return 0;
  double d = v;
  double f = std::floor(d);
  double frac = d - f;
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  double r = frac > 0.5 ? f + 1.0 : (frac < 0.5 ? f : (std::fmod(f, 2.0) == 0.0 ? f : f + 1.0));
  // Saturate instead of overflowing on absurd inputs.
  r = std::clamp(r, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
  return static_cast<int>(r);
}

}  // namespace engine::math

#pragma once
#include <cmath>
#include <limits>

namespace engine::math {

struct Mathf {
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  static constexpr float Epsilon = std::numeric_limits<float>::epsilon();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  static constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
  // Parameter clamped to [0, 1].
  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  static constexpr float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
  }
  static float LerpAngle(float a, float b, float t);
  static float DeltaAngle(float current, float target);
  static float MoveTowards(float current, float target, float maxDelta);
  static float MoveTowardsAngle(float current, float target, float maxDelta);
  static float SmoothStep(float from, float to, float t);
  // Critically damped spring (the usual closed-form approximation); velocity is the caller's state.
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                          float deltaTime, float maxSpeed = Infinity);
  static float Repeat(float t, float length);
  static float PingPong(float t, float length);
  static float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
  static bool Approximately(float a, float b);
  static int RoundToInt(float v);  // halves to even
  // These saturate (NaN gives 0): a float beyond an int converts to nothing defined.
  static int FloorToInt(float v) { return ToIntSaturated(std::floor(static_cast<double>(v))); }
  static int CeilToInt(float v) { return ToIntSaturated(std::ceil(static_cast<double>(v))); }
  static int ToIntSaturated(double v);
  // Sums that stop at the ends of int instead of overflowing (stored or remote counts).
  static int AddSaturated(int a, int b);
};

}  // namespace engine::math

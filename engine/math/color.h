/*
 * Holds an RGBA colour as four floats, opaque white by default, with named constants, hex parsing,
 * blending and channel-wise arithmetic. Only Lerp's parameter is clamped: the channels are stored
 * as given, so sums and products can leave [0, 1].
 */
#pragma once

namespace engine::math {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  // "#RRGGBB" or "#RRGGBBAA"; false (and white) when malformed.
  static bool FromHex(const char* hex, Color& out);

  // Parameter clamped to [0, 1].
  static Color Lerp(const Color& a, const Color& b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  // Alpha is scaled too: opaque red times 0.5 is {0.5, 0, 0, 0.5}.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Exact float comparison, so colours that differ only by rounding are unequal.
  constexpr bool operator==(const Color&) const = default;
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

}  // namespace engine::math

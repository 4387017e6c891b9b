/*
 * Turns linear progress into eased progress with plain arithmetic and no stored state. Evaluate
 * settles both ends first, then picks one formula per curve, with the power curves sharing three
 * small helpers.
 */
#include "engine/tween/easing.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
float Pow(float x, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}
float In(float t, int n) { return Pow(t, n); }
// In mirrored through the centre: at t = 0.5 and n = 3 it gives 1 - 0.125 = 0.875.
float Out(float t, int n) { return 1 - Pow(1 - t, n); }
// The factors make the halves meet at 0.5. For n = 2, t = 0.25 gives 2 * 0.0625 = 0.125 and t =
// 0.75 gives 1 - 0.25 / 2 = 0.875.
float InOut(float t, int n) { return t < 0.5f ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2; }
}  // namespace

float Easing::Evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // NaN included
  if (t >= 1) return 1;
  constexpr float s = kBackOvershoot;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return In(t, 2);
    case Ease::OutQuad:
      return Out(t, 2);
    case Ease::InOutQuad:
      return InOut(t, 2);
    case Ease::InCubic:
      return In(t, 3);
    case Ease::OutCubic:
      return Out(t, 3);
    case Ease::InOutCubic:
      return InOut(t, 3);
    case Ease::InQuart:
      return In(t, 4);
    case Ease::OutQuart:
      return Out(t, 4);
    case Ease::InOutQuart:
      return InOut(t, 4);
    case Ease::InBack:
      // Negative while t is below s / (s + 1), about 0.63, which is the pull back before the move.
      return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack: {
      const float u = t - 1;
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      constexpr float s2 = s * 1.525f;
      const float u = 2 * t;
      return t < 0.5f ? u * u * ((s2 + 1) * u - s2) / 2
                      : ((u - 2) * (u - 2) * ((s2 + 1) * (u - 2) + s2) + 2) / 2;
    }
  }
  return t;
}

}  // namespace engine

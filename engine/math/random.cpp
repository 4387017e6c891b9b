#include "engine/math/random.h"

namespace engine::math {

int Random::Range(int a, int b) {
  if (b <= a) return a;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
  // Reject the top sliver so every value in the span is equally likely.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t draw;
  do {
    draw = NextUInt();
  } while (draw >= limit);
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(draw % span));
}

float Random::value() {
  // 24 bits fill a float mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) {
  float t = value();
  // Written so both ends come out exactly.
  return t >= 1.0f ? b : a + (b - a) * t;
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    // One draw per statement: a call's arguments are evaluated in an order each compiler
    // chooses, and a seed must give the same point in every build.
    const float z = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const float x = Range(-1.0f, 1.0f);
    const Vector3 p(x, y, z);
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    const float y = Range(-1.0f, 1.0f);
    const float x = Range(-1.0f, 1.0f);
    const Vector2 p(x, y);
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  // Uniform in the ball, then pushed out; points too near the centre have no reliable direction.
  for (;;) {
    Vector3 p = insideUnitSphere();
    float sqr = p.sqrMagnitude();
    if (sqr > 1e-4f) return p / std::sqrt(sqr);
  }
}

}  // namespace engine::math

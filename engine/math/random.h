#pragma once
#include <cstdint>
#include <random>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine::math {

// Seedable generator. The mapping from raw draws to values is our own (not the standard
// distributions), so a seed gives the same sequence on every platform and library.
class Random {
 public:
  explicit Random(uint32_t seed = 1) : engine_(seed) {}

  void Seed(uint32_t seed) { engine_.seed(seed); }

  // [a, b); a when b <= a.
  int Range(int a, int b);
  // [a, b], both ends reachable.
  float Range(float a, float b);
  // [0, 1], both ends reachable.
  float value();
  Vector3 insideUnitSphere();
  Vector2 insideUnitCircle();
  Vector3 onUnitSphere();

  // Raw 32-bit draw.
  uint32_t NextUInt() { return static_cast<uint32_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

}  // namespace engine::math

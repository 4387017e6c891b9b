#pragma once
// Road splines built lately, by their control points: a level's road spline and its traffic
// paths come back with every restart, and their equal-distance tables are the costly part of
// building them (hundreds of thousands of curve samples at the level's precision).
#include <cstddef>
#include <vector>

#include "engine/math/vector3.h"
#include "game/road/hermit_spline.h"

namespace game {

class SplineCache {
 public:
  static constexpr std::size_t kKept = 8;

  struct Shared {
    std::vector<HermitSpline> recent;  // most recently built or used last
  };
  static inline Shared shared;

  // The spline built from exactly these points (bit for bit) and precision, or null.
  static const HermitSpline* Find(const std::vector<engine::math::Vector3>& given, float precision);
  static void Keep(const HermitSpline& built);
};

}  // namespace game

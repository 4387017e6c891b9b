#pragma once
// The three quality levels and what each sets: shadows (off / moving objects only / everything,
// map size, soft or single-tap filtering), the share of optional scenery, particle counts and
// edge smoothing. Level 2 is the full look; level 0 is for slow machines.
#include "engine/core/world.h"

namespace engine {

class QualityLevels {
 public:
  static constexpr int kCount = 3;
  // Sets every field of the level (clamped to 0..2); shadow distance and vsync stay as they are.
  static void Apply(QualitySettings& q, int level);
  static const char* Name(int level);
};

}  // namespace engine

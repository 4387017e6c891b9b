/*
 * Keeps one table row per quality level and copies the chosen row into the settings, clamping the
 * level first.
 */
#include "engine/render/quality_levels.h"

#include <algorithm>

namespace engine {

namespace {
struct Level {
  bool shadows;
  ShadowCasters casters;
  int shadowResolution;
  bool soft;
  float density, particles;
  bool antiAliasing;
};
// The row index is the level, so the rows must stay in the same order as the names in Name.
constexpr Level kLevels[QualityLevels::kCount] = {
    {false, ShadowCasters::Moving, 0, false, 0.35f, 0.35f, false},
    {true, ShadowCasters::Moving, 1, false, 0.7f, 0.7f, true},
    {true, ShadowCasters::All, 2, true, 1.0f, 1.0f, true},
};
}  // namespace

void QualityLevels::Apply(QualitySettings& q, int level) {
  level = std::clamp(level, 0, kCount - 1);
  const Level& l = kLevels[level];
  // Stores the clamped level: a request for 7 is kept as 2, matching the row applied.
  q.level = level;
  q.shadows = l.shadows;
  q.shadowCasters = l.casters;
  q.shadowResolution = l.shadowResolution;
  q.softShadows = l.soft;
  q.sceneryDensity = l.density;
  q.particleScale = l.particles;
  q.antiAliasing = l.antiAliasing;
}

const char* QualityLevels::Name(int level) {
  static const char* kNames[kCount] = {"low", "medium", "high"};
  return kNames[std::clamp(level, 0, kCount - 1)];
}

}  // namespace engine

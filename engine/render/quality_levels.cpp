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
  int msaa;
};
constexpr Level kLevels[QualityLevels::kCount] = {
    {false, ShadowCasters::Moving, 0, false, 0.35f, 0.35f, 0},
    {true, ShadowCasters::Moving, 1, false, 0.7f, 0.7f, 2},
    {true, ShadowCasters::All, 2, true, 1.0f, 1.0f, 4},
};
}  // namespace

void QualityLevels::Apply(QualitySettings& q, int level) {
  level = std::clamp(level, 0, kCount - 1);
  const Level& l = kLevels[level];
  q.level = level;
  q.shadows = l.shadows;
  q.shadowCasters = l.casters;
  q.shadowResolution = l.shadowResolution;
  q.softShadows = l.soft;
  q.sceneryDensity = l.density;
  q.particleScale = l.particles;
  q.msaaSamples = l.msaa;
}

const char* QualityLevels::Name(int level) {
  static const char* kNames[kCount] = {"low", "medium", "high"};
  return kNames[std::clamp(level, 0, kCount - 1)];
}

}  // namespace engine

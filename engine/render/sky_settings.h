#pragma once
// The sky of the current scene beyond its two gradient colours: the sun's disc, clouds, a far
// silhouette on the horizon (hills, mountains, a skyline, dunes) and night with stars. Set by a
// RenderEnvironment, reset for every new World.
#include "engine/math/color.h"

namespace engine {

enum class HorizonStyle { None = 0, Hills = 1, Mountains = 2, Skyline = 3, Dunes = 4, Forest = 5 };

struct SkyValues {
  math::Color lightTint = math::Color::white();  // multiplies the sun's colour
  float sunSize = 1;                             // 0: no disc
  float clouds = 0.35f;                          // cover, 0..1
  math::Color cloudColor{1, 1, 1, 1};
  HorizonStyle horizon = HorizonStyle::Hills;
  math::Color horizonColor{0.55f, 0.66f, 0.72f, 1};
  float horizonHeight = 0.06f;  // of the view's upward direction (sine of the angle)
  bool night = false;           // stars, and lit windows in a skyline
};

class SkySettings {
 public:
  using Values = SkyValues;
  static const Values& values() { return shared; }
  static Values& edit() { return shared; }
  static void Reset() { shared = {}; }

  // Registered with StaticState, so each World starts from the default sky.
  static inline Values shared;
};

}  // namespace engine

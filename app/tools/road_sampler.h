#pragma once
// Point and heading at a distance along a generated road (gaps are straight lines between pieces).
#include "app/tools/level_generator.h"
#include "engine/math/vector3.h"

namespace app {

struct RoadSample {
  engine::math::Vector3 point;
  float heading = 0;  // degrees, 0 = +z, positive toward +x
};

RoadSample SampleRoad(const GeneratedRoad& road, float distance);

}  // namespace app

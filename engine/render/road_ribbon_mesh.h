#pragma once
// Builds a road ribbon (and optionally the ground either side) from a centre line: the `points`
// field, or else the local positions of the object's children in order. The line is smoothed
// through its points (Catmull-Rom) before building.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

class RoadRibbonMesh : public Component {
 public:
  TORBAKK_COMPONENT(RoadRibbonMesh)

  std::vector<math::Vector3> points;  // local space
  float width = 8;
  float thickness = 0.4f;
  int subdivisions = 6;    // smoothed points between two given ones
  float terrainWidth = 0;  // > 0: add ground this wide under and beside the road
  float terrainDrop = 4;
  math::Color terrainColor{0.44f, 0.62f, 0.3f, 1};

  void Awake() override;
  // Rebuilds after the points or sizes changed.
  void Build();
  // The smoothed centre line in local space.
  std::vector<math::Vector3> CenterLine() const;
};

}  // namespace engine

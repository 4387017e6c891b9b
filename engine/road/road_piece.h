#pragma once
// A modular road piece: an ordered centre line (local points) from which it builds its road
// ribbon mesh and the matching collider. Pieces expose their centre line in world space so a
// level can build its road spline from them.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

class RoadPiece : public Component {
 public:
  TORBAKK_COMPONENT(RoadPiece)

  std::vector<math::Vector3> points;  // m, local centre line, in driving order
  float width = 8;                    // m across
  float thickness = 1.5f;             // m below the surface (a solid slab, so wheels never tunnel)
  // Driving surface, sides and bottom, centre marking.
  std::vector<math::Color> colors{
      {0.30f, 0.30f, 0.32f, 1}, {0.45f, 0.40f, 0.34f, 1}, {0.95f, 0.92f, 0.80f, 1}};
  bool buildCollider = true;

  // The centre line in world space.
  std::vector<math::Vector3> SplinePoints() const;
  // (Re)builds the mesh, the renderer's materials and the collider from the fields.
  void Build();

  void Awake() override { Build(); }
};

// Ground along a centre line: a strip that follows the road under it and falls away beside it.
class TerrainStrip : public Component {
 public:
  TORBAKK_COMPONENT(TerrainStrip)

  std::vector<math::Vector3> points;  // m, local centre line
  float width = 120;                  // m across
  float flatWidth = 14;               // m that follow the line
  float drop = 6;                     // m the edges fall away
  int sideSteps = 6;
  int seed = 1;
  math::Color color{0.35f, 0.55f, 0.25f, 1};
  bool buildCollider = true;

  void Build();
  void Awake() override { Build(); }
};

}  // namespace engine

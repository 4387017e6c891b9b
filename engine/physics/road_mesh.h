#pragma once
// Procedural road slabs for tests, benchmarks and placeholder levels: a strip of quads with a top,
// sides and a bottom, so bodies meet a surface with thickness.
#include <functional>
#include <vector>

#include "engine/math/vector3.h"

namespace engine {

class MeshCollider;

struct RoadMesh {
  std::vector<math::Vector3> vertices;
  std::vector<int> indices;

  // Centre line sampled at `segments` + 1 points of `centre(t)`, t in [0, 1]; the road is `width`
  // wide across the horizontal right of the centre line's direction and `thickness` deep.
  static RoadMesh Along(const std::function<math::Vector3(float)>& centre, int segments, float width,
                        float thickness = 0.5f);
  // Straight strip along +z from the origin, climbing at `slopeDegrees`.
  static RoadMesh Straight(float length, float width, float slopeDegrees = 0, int segments = 0,
                           float thickness = 0.5f);
  // Arc of `radius` turning right by `degrees`, starting at the origin heading +z.
  static RoadMesh Arc(float radius, float degrees, float width, int segments, float thickness = 0.5f);

  void ApplyTo(MeshCollider& collider) const;
};

}  // namespace engine

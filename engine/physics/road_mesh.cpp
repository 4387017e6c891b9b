/*
 * Sweeps a rectangular cross-section along a centre line to make a closed slab of triangles.
 * Straight and Arc only supply the centre line; Along builds the vertices and indices, and ApplyTo
 * hands them to a collider.
 */
#include "engine/physics/road_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/log/assert.h"
#include "engine/math/mathf.h"
#include "engine/physics/mesh_collider.h"

namespace engine {

using math::Vector3;

// Yields 4 * (segments + 1) vertices and 24 * segments + 12 indices: 2 segments give 12 and 60.
RoadMesh RoadMesh::Along(const std::function<Vector3(float)>& centre, int segments, float width,
                         float thickness) {
  RoadMesh m;
  TORBAKK_ASSERT(segments >= 1, "a road needs at least one segment");
  TORBAKK_ASSERT(width > 0 && thickness > 0, "a road has a width and a thickness");
  segments = std::max(segments, 1);
  const float half = width * 0.5f;
  // Four vertices per station: top left, top right, bottom left, bottom right.
  for (int i = 0; i <= segments; ++i) {
    float t = static_cast<float>(i) / segments;
    float dt = 1.0f / segments;
    Vector3 p = centre(t);
    // Direction comes from points half a step either side, clamped so `centre` is not asked beyond
    // [0, 1]. With 4 segments, t = 0.5 samples 0.375 and 0.625, while t = 0 samples 0 and 0.125.
    Vector3 d = centre(std::min(t + dt * 0.5f, 1.0f)) - centre(std::max(t - dt * 0.5f, 0.0f));
    Vector3 right = Vector3::Cross(Vector3::up(), d).normalized();
    // A vertical or zero direction has no horizontal right, and without this fallback the road
    // would have no width there.
    if (right.sqrMagnitude() == 0) right = Vector3::right();
    Vector3 down = Vector3::down() * thickness;
    m.vertices.insert(m.vertices.end(),
                      {p - right * half, p + right * half, p - right * half + down, p + right * half + down});
  }
  // Corners go around the edge, as two triangles sharing the a-c diagonal. The calls below order
  // them so that (b - a) × (c - a) points out of the slab; swapping corners would flip a face.
  auto quad = [&](int a, int b, int c, int d) { m.indices.insert(m.indices.end(), {a, b, c, a, c, d}); };
  for (int i = 0; i < segments; ++i) {
    int s = i * 4, n = s + 4;
    quad(s + 0, n + 0, n + 1, s + 1);  // top
    quad(s + 2, s + 3, n + 3, n + 2);  // bottom
    quad(s + 0, s + 2, n + 2, n + 0);  // left side
    quad(s + 1, n + 1, n + 3, s + 3);  // right side
  }
  int e = segments * 4;
  quad(0, 1, 3, 2);                  // start cap
  quad(e + 0, e + 2, e + 3, e + 1);  // end cap
  return m;
}

// Length is measured along the slope: 100 at 30 degrees climbs 50. By default there is one segment
// per full 10 units, at least one, so 45 gives 4.
RoadMesh RoadMesh::Straight(float length, float width, float slopeDegrees, int segments, float thickness) {
  float a = slopeDegrees * math::Mathf::Deg2Rad;
  Vector3 dir(0, std::sin(a), std::cos(a));
  if (segments <= 0) segments = std::max(1, static_cast<int>(length / 10.0f));
  return Along([&](float t) { return dir * (length * t); }, segments, width, thickness);
}

// A radius of 50 through 90 degrees ends at (50, 0, 50).
RoadMesh RoadMesh::Arc(float radius, float degrees, float width, int segments, float thickness) {
  float total = degrees * math::Mathf::Deg2Rad;
  // Turning right: the centre of the circle lies at +x.
  return Along(
      [&](float t) {
        float a = total * t;
        return Vector3(radius - radius * std::cos(a), 0, radius * std::sin(a));
      },
      segments, width, thickness);
}

void RoadMesh::ApplyTo(MeshCollider& collider) const { collider.SetMesh(vertices, indices); }

}  // namespace engine

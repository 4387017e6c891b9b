/*
 * Turns a vertex and index list into a Bullet shape: valid triangles are filtered out first, then
 * become a convex hull for a body or a triangle mesh obtained from the world's MeshShapeCache. The
 * signature and volume describe the source mesh, while the triangle count describes the last
 * build.
 */
#include "engine/physics/mesh_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/mesh_shape_cache.h"
#include "engine/physics/detail/sim_state.h"

namespace engine {

namespace {
const auto kReg = ComponentType<MeshCollider>("MeshCollider")
                      .Field("isTrigger", &MeshCollider::isTrigger)
                      .Field("vertices", &MeshCollider::vertices)
                      .Field("indices", &MeshCollider::indices);
}  // namespace

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

// The version goes up because the signature otherwise holds only the two sizes: a new mesh with as
// many vertices and indices would look unchanged.
void MeshCollider::SetMesh(std::vector<math::Vector3> verts, std::vector<int> tris) {
  vertices = std::move(verts);
  indices = std::move(tris);
  ++meshVersion_;
}

std::unique_ptr<CollisionShape> MeshCollider::BuildShape(const math::Vector3& scale, math::Vector3& offset,
                                                         bool forBody) {
  offset = math::Vector3::zero();
  std::vector<int> bakedIndices;
  bakedIndices.reserve(indices.size());
  builtTriangles_ = 0;

  // Scale is baked into the vertices; bad triangles are dropped here once.
  int skipped = 0;
  const int n = static_cast<int>(vertices.size());
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    int a = indices[t], b = indices[t + 1], c = indices[t + 2];
    // Indices are tested before they are used to read vertices.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      ++skipped;
      continue;
    }
    math::Vector3 pa = math::Vector3::Scale(vertices[a], scale),
                  pb = math::Vector3::Scale(vertices[b], scale),
                  pc = math::Vector3::Scale(vertices[c], scale);
    // The cross product's length is twice the triangle's area, so right-angled legs of 1 m give 1.
    // The negated test below also rejects NaN.
    float area2 = math::Vector3::Cross(pb - pa, pc - pa).magnitude();
    if (!(area2 > 1e-8f) || !std::isfinite(area2)) {
      ++skipped;
      continue;
    }
    bakedIndices.insert(bakedIndices.end(), {a, b, c});
  }
  // One or two leftover indices count as one more skipped triangle: 7 indices make two triangles
  // and one leftover.
  if (skipped > 0 || indices.size() % 3 != 0)
    Log::Error("MeshCollider on '{}': skipped {} degenerate or out-of-range triangles", gameObject().Path(),
               skipped + (indices.size() % 3 != 0 ? 1 : 0));
  builtTriangles_ = static_cast<int>(bakedIndices.size() / 3);
  if (builtTriangles_ == 0) {
    Log::Error("MeshCollider on '{}' has no valid triangles; it collides with nothing", gameObject().Path());
    // The caller still gets a shape here, not null.
    return CollisionShape::Of(std::make_unique<btEmptyShape>());
  }

  if (forBody) {
    // A moving triangle soup does not collide reliably: bodies get the hull.
    auto hull = std::make_unique<btConvexHullShape>();
    // Corners shared by triangles are added repeatedly; false puts off the bounds update until all
    // points are in.
    for (int i : bakedIndices) hull->addPoint(bt::ToBt(math::Vector3::Scale(vertices[i], scale)), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return CollisionShape::Of(std::move(hull));
  }

  // Vertices of dropped triangles stay in the list, because the kept indices still refer to the
  // original positions.
  std::vector<float> bakedVertices;
  bakedVertices.reserve(vertices.size() * 3);
  for (const auto& v : vertices) {
    math::Vector3 s = math::Vector3::Scale(v, scale);
    bakedVertices.insert(bakedVertices.end(), {s.x, s.y, s.z});
  }
  return World::Current().Get<MeshShapeCache>().Shape(std::move(bakedVertices), std::move(bakedIndices));
}

Collider::Signature MeshCollider::ShapeSignature() const {
  return {static_cast<float>(vertices.size()),
          static_cast<float>(indices.size()),
          static_cast<float>(meshVersion_),
          0,
          0,
          0,
          0,
          0};
}

// This is the volume of the scaled bounding box, not of the mesh. A mirrored scale is handled by
// the absolute value: a 2 x 3 x 4 box scaled by (-1, 1, 1) gives 24. A flat, axis-aligned mesh
// gives 0.
float MeshCollider::Volume(const math::Vector3& scale) const {
  if (vertices.empty()) return 0;
  math::Vector3 lo = vertices[0], hi = vertices[0];
  for (const auto& v : vertices) {
    lo = math::Vector3::Min(lo, v);
    hi = math::Vector3::Max(hi, v);
  }
  math::Vector3 s = math::Vector3::Scale(hi - lo, scale);
  return std::fabs(s.x * s.y * s.z);
}

}  // namespace engine

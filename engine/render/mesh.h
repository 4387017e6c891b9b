#pragma once
// Triangle meshes with per-vertex normals and colours, and the procedural shapes the game builds
// its world from. Submeshes index into one vertex set; a renderer colours each with one material.
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/aabb.h"

namespace engine {

class Mesh {
 public:
  struct SubMesh {
    std::uint32_t start = 0;  // first index
    std::uint32_t count = 0;  // number of indices
  };

  std::vector<math::Vector3> positions;
  std::vector<math::Vector3> normals;
  std::vector<math::Color> colors;  // white when empty
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> submeshes;  // empty: one submesh over all indices

  // Every edit through the builders bumps this; renderers re-upload when it changes.
  std::uint64_t revision() const { return revision_; }
  void MarkChanged();

  // Worked out when read after an edit: a mesh edited every frame (tyre marks) that nothing reads
  // in a frame pays once, not once per edit.
  const Aabb& bounds() const {
    if (boundsStale_) UpdateBounds();
    return bounds_;
  }
  void RecalculateBounds();
  // Counts of the arrays, kept when they are released.
  std::size_t vertexCount() const { return released_ ? vertexCount_ : positions.size(); }
  std::size_t indexCount() const { return released_ ? indexCount_ : indices.size(); }

  // Set by an owner that knows nothing but the drawing reads the arrays: once the GPU has them they
  // are freed (bounds, counts and submeshes stay). Headless runs never upload, so keep them.
  bool releaseAfterUpload = false;
  void ReleaseArrays();
  bool released() const { return released_; }
  // Area-weighted vertex normals from the triangles.
  void RecalculateNormals();
  std::size_t subMeshCount() const { return submeshes.empty() ? 1 : submeshes.size(); }
  SubMesh subMesh(std::size_t i) const;
  std::size_t triangleCount() const { return indexCount() / 3; }

  // Appends a flat triangle or quad (own vertices, face normal). Quad corners in order.
  void AddTriangle(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c,
                   const math::Color& col);
  void AddQuad(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c, const math::Vector3& d,
               const math::Color& col);
  // Starts a new submesh at the current end of the index list.
  void BeginSubMesh();

  // Centred on the origin.
  static Mesh Box(const math::Vector3& size);
  // Axis along y, from -height/2 to +height/2.
  static Mesh Cylinder(float radius, float height, int segments = 16);
  static Mesh Sphere(float radius, int segments = 16, int rings = 10);
  // In the xz plane facing +y.
  static Mesh Plane(const math::Vector2& size);
  // A road along a centre line: submesh 0 the driving surface, 1 the sides and bottom, 2 the
  // dashed centre marking. Width across, thickness down from the line.
  static Mesh RoadRibbon(const std::vector<math::Vector3>& centerLine, float width, float thickness);
  // Ground either side of a centre line: a strip `width` wide whose middle `flatWidth` follows the
  // line (just under a road), falling away by up to `drop` toward the edges, with gentle
  // seed-dependent bumps. Submesh 0 the ground.
  static Mesh Terrain(const std::vector<math::Vector3>& centerLine, float width, float flatWidth = 0,
                      float drop = 3, int sideSteps = 4, std::uint32_t seed = 1);

 private:
  void UpdateBounds() const;
  mutable Aabb bounds_;
  mutable bool boundsStale_ = false;
  std::uint64_t revision_ = 0;
  bool released_ = false;
  std::size_t vertexCount_ = 0, indexCount_ = 0;
};

}  // namespace engine

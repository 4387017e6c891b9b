/*
 * Cuts large meshes into runs of triangles with boxes, then picks the runs a view needs. Build
 * must come first and again after the mesh changes, since the runs are not tied to its revision.
 * Visible only reads them, so one set serves many placements.
 */
#include "engine/render/mesh_chunks.h"

#include <algorithm>

#include "engine/render/frustum.h"
#include "engine/render/mesh.h"

namespace engine {

// Reads positions and indices, so it must run before the mesh's arrays are released.
void MeshChunks::Build(const Mesh& mesh) {
  chunks_.clear();
  if (mesh.triangleCount() < 2 * kTriangles) return;
  const std::size_t n = mesh.positions.size();
  for (std::size_t s = 0; s < mesh.subMeshCount(); ++s) {
    const Mesh::SubMesh sm = mesh.subMesh(s);
    for (std::uint32_t at = sm.start; at + 3 <= sm.start + sm.count; at += kTriangles * 3) {
      Chunk c;
      c.start = at;
      // A submesh of 300 triangles gives runs of 128, 128 and 44.
      c.count = std::min(kTriangles * 3, (sm.start + sm.count - at) / 3 * 3);
      bool any = false;
      for (std::uint32_t i = c.start; i < c.start + c.count; ++i) {
        const std::uint32_t v = mesh.indices[i];
        if (v >= n) continue;
        if (!any) c.bounds = {mesh.positions[v], mesh.positions[v]};
        c.bounds.Encapsulate(mesh.positions[v]);
        any = true;
      }
      if (any) chunks_.push_back(c);
    }
  }
}

void MeshChunks::Visible(std::uint32_t start, std::uint32_t count, const math::Matrix4x4& model,
                         const Frustum& view, std::vector<Range>& out,
                         const std::function<bool(const Aabb&)>& keep) const {
  out.clear();
  if (chunks_.empty()) {
    if (count) out.push_back({start, count});
    return;
  }
  const std::uint32_t end = start + count;
  for (const Chunk& c : chunks_) {
    // Runs never cross submeshes, so a submesh's range holds each of its runs whole.
    if (c.start < start || c.start + c.count > end) continue;
    const Aabb box = c.bounds.Transformed(model);
    if (!view.Intersects(box) || (keep && !keep(box))) continue;
    if (!out.empty() && out.back().start + out.back().count == c.start)
      out.back().count += c.count;
    else
      out.push_back({c.start, c.count});
  }
}

}  // namespace engine

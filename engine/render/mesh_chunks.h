#pragma once
// A big mesh (the ground along the road, the road itself) cut into runs of triangles with their
// own boxes, so a draw sends only the runs in view: a camera sees a wedge of a strip that runs
// for hundreds of metres, and under software GL every triangle sent costs the serial set-up even
// when it is clipped away. Triangles built along a line lie in order, so runs stay compact.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/render/aabb.h"

namespace engine {

class Frustum;
class Mesh;

class MeshChunks {
 public:
  // A run of whole triangles inside one submesh.
  struct Chunk {
    std::uint32_t start = 0, count = 0;  // indices
    Aabb bounds;                         // in the mesh's own frame
  };
  // An index range to draw.
  struct Range {
    std::uint32_t start = 0, count = 0;
  };
  static constexpr std::uint32_t kTriangles = 128;

  // Cuts `mesh`'s submeshes into runs of at most kTriangles; meshes of fewer than two runs are
  // left whole (no chunks).
  void Build(const Mesh& mesh);
  bool empty() const { return chunks_.empty(); }

  // The parts of indices [start, start + count) to draw for a mesh placed by `model`: the runs
  // whose boxes meet `view`, neighbours merged. Without chunks, the whole range.
  // With `keep`, only the runs whose boxes in the world it accepts.
  void Visible(std::uint32_t start, std::uint32_t count, const math::Matrix4x4& model, const Frustum& view,
               std::vector<Range>& out, const std::function<bool(const Aabb&)>& keep = {}) const;

 private:
  std::vector<Chunk> chunks_;
};

}  // namespace engine

/*
 * Lets collision shapes with identical triangles share one bounding tree and one set of edge data,
 * which are the costly parts to build. Shape looks for an entry with the same arrays, builds one
 * if there is none, and returns a light new shape that borrows the entry's data. The returned
 * shape shares ownership of the entry's mesh, so the reference count shows which entries are in
 * use. Trim then drops the least recently used idle ones while they exceed the triangle budget.
 */
#include "engine/physics/detail/mesh_shape_cache.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "engine/physics/detail/sim_state.h"

namespace engine {

namespace {
// Hashes raw bytes, so 0.0 and -0.0 differ here although they compare equal; such meshes merely
// get separate entries.
template <typename T>
std::size_t HashBytes(const std::vector<T>& v) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)));
}
}  // namespace

std::unique_ptr<CollisionShape> MeshShapeCache::Shape(std::vector<float> vertices, std::vector<int> indices) {
  const std::size_t hash = HashBytes(vertices) * 31 + HashBytes(indices);
  ++clock_;
  Entry* hit = nullptr;
  for (Entry& e : entries_) {
    // Equal bytes, not only an equal hash: a collision would hand over another mesh.
    if (e.hash == hash && e.mesh->vertices == vertices && e.mesh->indices == indices) {
      hit = &e;
      break;
    }
  }
  if (!hit) {
    auto mesh = std::make_shared<CollisionShape>();
    // Moved into the mesh before Bullet's array is made, because that array keeps pointers to the
    // data and does not copy it.
    mesh->vertices = std::move(vertices);
    mesh->indices = std::move(indices);
    // Three indices make a triangle and three floats a vertex: 36 indices and 24 floats give 12
    // triangles and 8 vertices.
    const int triangles = static_cast<int>(mesh->indices.size() / 3);
    const int verts = static_cast<int>(mesh->vertices.size() / 3);
    mesh->mesh = std::make_unique<btTriangleIndexVertexArray>(
        triangles, mesh->indices.data(), static_cast<int>(3 * sizeof(int)), verts, mesh->vertices.data(),
        static_cast<int>(3 * sizeof(float)));
    auto tree = std::make_unique<btBvhTriangleMeshShape>(mesh->mesh.get(), true);
    mesh->edges = std::make_unique<btTriangleInfoMap>();
    // Also attaches the edge map to the tree's shape, from where it is read back below.
    btGenerateInternalEdgeInfo(tree.get(), mesh->edges.get());
    mesh->shape = std::move(tree);
    ++builds_;
    entries_.push_back({hash, clock_, std::move(mesh)});
    // Taken after the push, which may move the entries.
    hit = &entries_.back();
  }
  hit->lastUse = clock_;

  // The same shape as one built over the triangles: its bounds are computed from the same data,
  // and the tree and edges are the ones that build made.
  auto* tree = static_cast<btBvhTriangleMeshShape*>(hit->mesh->shape.get());
  // The final false skips building a tree; the entry's is set next and stays owned by the entry.
  auto shape = std::make_unique<btBvhTriangleMeshShape>(hit->mesh->mesh.get(), true, false);
  shape->setOptimizedBvh(tree->getOptimizedBvh());
  shape->setTriangleInfoMap(tree->getTriangleInfoMap());
  auto out = std::make_unique<CollisionShape>();
  // Keeps the borrowed tree, edges and arrays alive, and lifts the use count above 1 so the Trim
  // below cannot drop this entry.
  out->source = hit->mesh;
  out->shape = std::move(shape);
  Trim();
  return out;
}

void MeshShapeCache::Trim() {
  // A use count of 1 means only the cache holds the mesh.
  auto unusedTriangles = [&] {
    std::size_t n = 0;
    for (const Entry& e : entries_)
      if (e.mesh.use_count() == 1) n += e.mesh->indices.size() / 3;
    return n;
  };
  // Being over budget implies at least one idle entry, so `oldest` is always found. With a budget
  // of 1000 and idle meshes of 600 and 500 triangles, the one used longer ago goes and the other
  // stays.
  while (unusedTriangles() > unusedTriangleBudget) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->mesh.use_count() == 1 && (oldest == entries_.end() || it->lastUse < oldest->lastUse))
        oldest = it;
    entries_.erase(oldest);
  }
}

}  // namespace engine

#pragma once
// Static triangle meshes by their baked triangles, kept across scene loads. Building a mesh's
// tree and its internal-edge information is the largest part of loading a level; the same road
// comes back on every restart, so it is built once and each collider gets a light shape over the
// shared tree, edges and triangles. Meshes no collider uses are kept within a triangle budget,
// the least recently used going first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"

namespace engine {

struct CollisionShape;

class MeshShapeCache : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::MeshShapeCache;
  explicit MeshShapeCache(World&) {}

  // Triangles of meshes no collider uses that stay for a later load (about 100 bytes each; a
  // level's road and ground hold 5,000 to 12,000).
  std::size_t unusedTriangleBudget = 50'000;

  // A shape of its own over the mesh with these vertices (x, y, z each) and triangles (three
  // indices each, all valid); the tree and edges are built on first sight of the mesh.
  std::unique_ptr<CollisionShape> Shape(std::vector<float> vertices, std::vector<int> indices);

  std::size_t meshCount() const { return entries_.size(); }
  std::uint64_t builds() const { return builds_; }

 private:
  struct Entry {
    std::size_t hash = 0;
    std::uint64_t lastUse = 0;
    std::shared_ptr<CollisionShape> mesh;  // owns the triangles, tree and edges
  };
  void Trim();

  std::vector<Entry> entries_;
  std::uint64_t clock_ = 0;
  std::uint64_t builds_ = 0;
};

}  // namespace engine

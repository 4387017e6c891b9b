#pragma once
// Static triangle mesh (roads, terrain) in the object's local space. Contacts on shared edges are
// corrected with the mesh's internal-edge information so bodies and wheels slide over seams.
// Under a body the mesh becomes its convex hull.
#include <memory>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  TORBAKK_COMPONENT(MeshCollider)
  MeshCollider();
  ~MeshCollider() override;

  std::vector<math::Vector3> vertices;  // m, local
  std::vector<int> indices;             // three per triangle

  void SetMesh(std::vector<math::Vector3> verts, std::vector<int> tris);
  int triangleCount() const { return builtTriangles_; }  // valid triangles in the built shape

 public:
  std::unique_ptr<CollisionShape> BuildShape(const math::Vector3& scale, math::Vector3& offset,
                                             bool forBody) override;
  Signature ShapeSignature() const override;
  float Volume(const math::Vector3& scale) const override;

 private:
  std::uint32_t meshVersion_ = 0;
  int builtTriangles_ = 0;
};

}  // namespace engine

#pragma once
// Holds the mesh an object is drawn with: a procedural shape named in content, or one set by code.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/render/mesh.h"

namespace engine {

enum class MeshKind { None = 0, Box = 1, Cylinder = 2, Sphere = 3, Plane = 4, Custom = 5 };

class MeshFilter : public Component {
 public:
  TORBAKK_COMPONENT(MeshFilter)

  // Parameters of the procedural shapes (size: box extents; plane uses x and z).
  MeshKind kind = MeshKind::None;
  math::Vector3 size{1, 1, 1};
  float radius = 0.5f;
  float height = 1;
  int segments = 16;

  // Built on first use from kind and parameters; after SetMesh, the given mesh.
  const std::shared_ptr<Mesh>& sharedMesh();
  void SetMesh(Mesh mesh);
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  // Rebuilds the procedural shape after its parameters changed.
  void Rebuild();

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine

#pragma once
// Holds the mesh an object is drawn with: a procedural shape named in content, a part of a model
// file (content/models), or one set by code. Shapes and model parts are shared between filters and
// must not be edited in place; a filter that needs its own mesh is given one with SetMesh.
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/render/mesh.h"

namespace engine {

enum class MeshKind { None = 0, Box = 1, Cylinder = 2, Sphere = 3, Plane = 4, Custom = 5, Model = 6 };

class MeshFilter : public Component {
 public:
  TORBAKK_COMPONENT(MeshFilter)

  // Parameters of the procedural shapes (size: box extents; plane uses x and z).
  MeshKind kind = MeshKind::None;
  math::Vector3 size{1, 1, 1};
  float radius = 0.5f;
  float height = 1;
  int segments = 16;
  // A model file under content/models and the node to draw (empty: every part of the model).
  std::string model;
  std::string node;

  // Built on first use from kind and parameters; after SetMesh, the given mesh.
  const std::shared_ptr<Mesh>& sharedMesh();
  void SetMesh(Mesh mesh);
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  // Rebuilds the procedural shape after its parameters changed.
  void Rebuild();
  // Loads model/node into the mesh (and its far variant, when the file has one); false with
  // `error` naming the file or the node.
  bool LoadModel(std::string& error);
  // The model part's far variant, drawn instead of the mesh where only its outline shows (wholly
  // in the fog); null when there is none or the mesh was set by code.
  const std::shared_ptr<Mesh>& farMesh() const { return farMesh_; }

  // Procedural shapes already built, by kind and parameters: filters asking for the same shape
  // share one mesh, so the renderer draws them together. Registered with StaticState.
  struct Shared {
    std::map<std::tuple<int, float, float, float, float, float, int>, std::weak_ptr<Mesh>> shapes;
  };
  static inline Shared shared;

 private:
  // The shared mesh of this filter's procedural shape, built on first use.
  std::shared_ptr<Mesh> Shape() const;

  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Mesh> farMesh_;
};

}  // namespace engine

#pragma once
// A model as loaded from a glTF file: named parts (each a mesh in its node's own frame, with the
// node's place in the model) and named markers (nodes without a mesh: wheel places, lights, the
// trailer hitch).
#include <memory>
#include <string>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/render/mesh.h"

namespace engine {

struct Model {
  struct Node {
    std::string name;
    math::Vector3 position;      // in the model's frame
    std::shared_ptr<Mesh> mesh;  // null for a marker
  };
  std::vector<Node> nodes;

  const Node* Find(const std::string& name) const;
  // Every part's mesh moved to its place, as one mesh (for a model used whole).
  Mesh Merged() const;
};

}  // namespace engine

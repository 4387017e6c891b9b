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

  // The far variant of the whole model is the part named "far"; of a part "X", the part "X.far".
  // Far variants leave out what only shows close; they are not part of the model used whole.
  static constexpr const char* kFarNode = "far";
  static bool IsFarVariant(const std::string& name);
  static std::string FarVariantOf(const std::string& part);

  const Node* Find(const std::string& name) const;
  // Every part's mesh moved to its place, as one mesh (for a model used whole).
  Mesh Merged() const;
};

}  // namespace engine

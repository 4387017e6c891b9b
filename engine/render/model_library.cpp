#include "engine/render/model_library.h"

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/render/gltf_file.h"

namespace engine {

static const bool kReset = StaticState::Register(ModelLibrary::shared);

namespace {

// Most scenery is one part at the model's origin (beside its far variant, which is not drawn
// whole): the whole model is that part, so it is shared rather than copied (the copy would be
// the same vertices, held twice).
const Model::Node* WholePart(const Model& m) {
  const Model::Node* only = nullptr;
  int parts = 0;
  for (const Model::Node& n : m.nodes)
    if (n.mesh && !Model::IsFarVariant(n.name)) only = &n, ++parts;
  if (parts == 1 && only->position == math::Vector3{} && only->mesh->submeshes.empty() &&
      only->mesh->normals.size() == only->mesh->positions.size() &&
      only->mesh->colors.size() == only->mesh->positions.size())
    return only;
  return nullptr;
}

}  // namespace

std::string ModelLibrary::FullPath(const std::string& path) {
  return World::Current().contentDir() + "/models/" + path;
}

std::shared_ptr<const Model> ModelLibrary::Get(const std::string& path, std::string& error) {
  auto it = shared.models.find(path);
  if (it != shared.models.end()) return it->second;
  if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/')) {
    error = "model path '" + path + "' leaves content/models";
    return nullptr;
  }
  auto model = std::make_shared<Model>();
  if (!GltfFile::Read(FullPath(path), *model, error)) return nullptr;
  // Far variants and the part a model is drawn whole as are only drawn: their arrays go once
  // uploaded. Other parts stay, as a merged copy of the model may still be made from them.
  const Model::Node* whole = WholePart(*model);
  for (const Model::Node& n : model->nodes)
    if (n.mesh && (&n == whole || Model::IsFarVariant(n.name))) n.mesh->releaseAfterUpload = true;
  shared.models.emplace(path, model);
  return model;
}

std::shared_ptr<Mesh> ModelLibrary::Merged(const std::string& path, std::string& error) {
  auto it = shared.merged.find(path);
  if (it != shared.merged.end()) return it->second;
  auto m = Get(path, error);
  if (!m) return nullptr;
  if (const Model::Node* whole = WholePart(*m)) {
    shared.merged.emplace(path, whole->mesh);
    return whole->mesh;
  }
  auto mesh = std::make_shared<Mesh>(m->Merged());
  mesh->releaseAfterUpload = true;
  shared.merged.emplace(path, mesh);
  return mesh;
}

}  // namespace engine

#include "engine/render/model_library.h"

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/render/gltf_file.h"

namespace engine {

static const bool kReset = StaticState::Register(ModelLibrary::shared);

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
  shared.models.emplace(path, model);
  return model;
}

std::shared_ptr<Mesh> ModelLibrary::Merged(const std::string& path, std::string& error) {
  auto it = shared.merged.find(path);
  if (it != shared.merged.end()) return it->second;
  auto m = Get(path, error);
  if (!m) return nullptr;
  // Most scenery is one part at the model's origin: the whole model is that part, so it is shared
  // rather than copied (the copy would be the same vertices, held twice).
  const Model::Node* only = nullptr;
  int parts = 0;
  for (const Model::Node& n : m->nodes)
    if (n.mesh) only = &n, ++parts;
  if (parts == 1 && only->position == math::Vector3{} && only->mesh->submeshes.empty() &&
      only->mesh->normals.size() == only->mesh->positions.size() &&
      only->mesh->colors.size() == only->mesh->positions.size()) {
    shared.merged.emplace(path, only->mesh);
    return only->mesh;
  }
  auto mesh = std::make_shared<Mesh>(m->Merged());
  shared.merged.emplace(path, mesh);
  return mesh;
}

}  // namespace engine

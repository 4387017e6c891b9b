/*
 * Connects an object's mesh and colours to the world's Renderer. Enabling registers the component
 * and disabling takes it out again. Visibility and fog answers first have the Renderer bring them
 * up to date, and DrawnMesh builds on the fog answer to choose between the filter's two meshes.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"

namespace engine {

static const auto kReg = ComponentType<MeshRenderer>("MeshRenderer")
                             .Field("materials", &MeshRenderer::materials)
                             .Custom("color",
                                     [](MeshRenderer& r, const nlohmann::json& v, LoadContext& ctx) {
                                       math::Color c;
                                       ReadField(c, v, ctx);
                                       // Replaces the whole list, so one colour then serves every
                                       // submesh.
                                       r.materials = {c};
                                     })
                             .Field("castShadows", &MeshRenderer::castShadows)
                             .Field("receiveShadows", &MeshRenderer::receiveShadows);

void MeshRenderer::Awake() { world().Get<Renderer>(); }
void MeshRenderer::OnEnable() { world().Get<Renderer>().Register(this); }
void MeshRenderer::OnDisable() { world().Get<Renderer>().Unregister(this); }

bool MeshRenderer::isVisible() const {
  world().Get<Renderer>().EnsureVisibility();
  return visible_;
}

// On false, out is left untouched. The vertex count outlives released arrays, so such meshes still
// give bounds.
bool MeshRenderer::WorldBounds(Aabb& out) const {
  auto* f = filter();
  if (!f) return false;
  const auto& mesh = f->sharedMesh();
  if (!mesh || mesh->vertexCount() == 0) return false;
  out = mesh->bounds().Transformed(transform().localToWorldMatrix());
  return true;
}

MeshFilter* MeshRenderer::filter() const {
  // The lookup is repeated only while no filter is held, so one added later is still found.
  if (MeshFilter* f = filter_.get()) return f;
  filter_ = GetComponent<MeshFilter>();
  return filter_.get();
}

bool MeshRenderer::isInFog() const {
  world().Get<Renderer>().EnsureVisibility();
  return inFog_;
}

// Null means no filter; the pointer returned may itself hold no mesh, so callers check both.
const std::shared_ptr<Mesh>* MeshRenderer::DrawnMesh() const {
  auto* f = filter();
  if (!f) return nullptr;
  if (isInFog() && f->farMesh()) return &f->farMesh();
  return &f->sharedMesh();
}

math::Color MeshRenderer::MaterialColor(std::size_t submesh) const {
  if (materials.empty()) return math::Color::white();
  // Submeshes past the list take the last colour: with two colours, submesh 2 uses the second.
  return materials[std::min(submesh, materials.size() - 1)];
}

}  // namespace engine

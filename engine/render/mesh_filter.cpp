/*
 * Gives an object its mesh from a procedural shape, a model file or code. Content sets the kind
 * and parameters; a model is loaded while its fields are read, whereas a shape waits until
 * sharedMesh() finds no mesh and calls Rebuild. Equal shapes come from a common table, so filters
 * with the same parameters hold the same Mesh. Setting a mesh from code turns the kind to Custom,
 * which Rebuild leaves alone.
 */
#include "engine/render/mesh_filter.h"

#include "engine/core/static_state.h"
#include "engine/render/model_library.h"

namespace engine {

static const bool kReset = StaticState::Register(MeshFilter::shared);

static const auto kReg =
    ComponentType<MeshFilter>("MeshFilter")
        .Custom("mesh",
                [](MeshFilter& f, const nlohmann::json& v, LoadContext& ctx) {
                  if (!v.is_string()) ctx.Fail("expected \"box\", \"cylinder\", \"sphere\" or \"plane\"");
                  std::string s = v.get<std::string>();
                  if (s == "box")
                    f.kind = MeshKind::Box;
                  else if (s == "cylinder")
                    f.kind = MeshKind::Cylinder;
                  else if (s == "sphere")
                    f.kind = MeshKind::Sphere;
                  else if (s == "plane")
                    f.kind = MeshKind::Plane;
                  else
                    ctx.Fail("unknown mesh '" + s + "': expected box, cylinder, sphere or plane");
                })
        .Field("size", &MeshFilter::size)
        .Field("radius", &MeshFilter::radius)
        .Field("height", &MeshFilter::height)
        .Field("segments", &MeshFilter::segments)
        // A missing or broken model is a content error naming the file, not a silent hole.
        .Custom("model",
                [](MeshFilter& f, const nlohmann::json& v, LoadContext& ctx) {
                  if (!v.is_string()) ctx.Fail("expected a model file under content/models");
                  f.model = v.get<std::string>();
                  f.kind = MeshKind::Model;
                  std::string error;
                  if (!f.LoadModel(error)) ctx.Fail(error);
                })
        .Custom("node", [](MeshFilter& f, const nlohmann::json& v, LoadContext& ctx) {
          if (!v.is_string()) ctx.Fail("expected the name of a node of the model");
          // Works in either order: without a model the name is just stored for the later load, and
          // with one the model is loaded again for this node.
          f.node = v.get<std::string>();
          std::string error;
          if (!f.model.empty() && !f.LoadModel(error)) ctx.Fail(error);
        });

// Returns a reference to the filter's own pointer; copy it to keep a mesh beyond the next change.
const std::shared_ptr<Mesh>& MeshFilter::sharedMesh() {
  if (!mesh_ && kind != MeshKind::None && kind != MeshKind::Custom) Rebuild();
  return mesh_;
}

void MeshFilter::SetMesh(Mesh mesh) {
  // Gives the new mesh its own revision, which a copy would otherwise share with its source.
  mesh.MarkChanged();
  mesh_ = std::make_shared<Mesh>(std::move(mesh));
  farMesh_.reset();
  kind = MeshKind::Custom;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  farMesh_.reset();
  kind = MeshKind::Custom;
}

// If the file or the named node can't be had, mesh_ keeps its earlier value; Rebuild therefore
// clears it itself.
bool MeshFilter::LoadModel(std::string& error) {
  farMesh_.reset();
  auto m = ModelLibrary::Get(model, error);
  if (!m) return false;
  if (const Model::Node* far = m->Find(Model::FarVariantOf(node)); far && far->mesh) farMesh_ = far->mesh;
  if (node.empty()) {
    mesh_ = ModelLibrary::Merged(model, error);
    return mesh_ != nullptr;
  }
  const Model::Node* n = m->Find(node);
  if (!n || !n->mesh) {
    error = "model file " + ModelLibrary::FullPath(model) + " has no part named '" + node + "'";
    return false;
  }
  mesh_ = n->mesh;
  return true;
}

std::shared_ptr<Mesh> MeshFilter::Shape() const {
  // Only the parameters the kind uses are part of the key.
  const int k = static_cast<int>(kind);
  // Unused parameters stay 0, so two boxes of equal size share a mesh even if their radius
  // differs.
  std::tuple<int, float, float, float, float, float, int> key{k, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0};
  switch (kind) {
    case MeshKind::Box:
      key = {k, size.x, size.y, size.z, 0.0f, 0.0f, 0};
      break;
    case MeshKind::Cylinder:
      key = {k, 0.0f, 0.0f, 0.0f, radius, height, segments};
      break;
    case MeshKind::Sphere:
      key = {k, 0.0f, 0.0f, 0.0f, radius, 0.0f, segments};
      break;
    case MeshKind::Plane:
      key = {k, size.x, 0.0f, size.z, 0.0f, 0.0f, 0};
      break;
    default:
      return nullptr;
  }
  // The table holds weak pointers: a shape lives only as long as someone uses it, and a later
  // request fills the same slot again.
  std::weak_ptr<Mesh>& slot = shared.shapes[key];
  if (auto mesh = slot.lock()) return mesh;
  std::shared_ptr<Mesh> mesh;
  switch (kind) {
    case MeshKind::Box:
      mesh = std::make_shared<Mesh>(Mesh::Box(size));
      break;
    case MeshKind::Cylinder:
      mesh = std::make_shared<Mesh>(Mesh::Cylinder(radius, height, segments));
      break;
    case MeshKind::Sphere:
      // Rings follow the segments, 16 giving 8, and never fall below 2.
      mesh = std::make_shared<Mesh>(Mesh::Sphere(radius, segments, std::max(segments / 2, 2)));
      break;
    default:
      // Only Plane gets here, as the first switch has returned for kinds without a shape.
      mesh = std::make_shared<Mesh>(Mesh::Plane({size.x, size.z}));
      break;
  }
  slot = mesh;
  return mesh;
}

void MeshFilter::Rebuild() {
  switch (kind) {
    case MeshKind::Box:
    case MeshKind::Cylinder:
    case MeshKind::Sphere:
    case MeshKind::Plane:
      mesh_ = Shape();
      farMesh_.reset();
      break;
    case MeshKind::Model: {
      std::string error;
      if (!LoadModel(error)) mesh_.reset();
      break;
    }
    case MeshKind::None:
    case MeshKind::Custom:
      break;
  }
}

}  // namespace engine

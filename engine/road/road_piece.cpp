/*
 * Builds road and terrain meshes from a centre line and puts them on the component's own object.
 * Both Build methods check the point count, generate a mesh and hand it to Apply, which fills in
 * the filter, the materials and, when asked, the collider. Building again reuses the components
 * already there.
 */
#include "engine/road/road_piece.h"

#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
namespace {

const auto kRegRoad = ComponentType<RoadPiece>("RoadPiece")
                          .Field("points", &RoadPiece::points)
                          .Field("width", &RoadPiece::width, 0.1f, 1000.0f)
                          .Field("thickness", &RoadPiece::thickness)
                          .Field("colors", &RoadPiece::colors)
                          .Field("buildCollider", &RoadPiece::buildCollider);

const auto kRegTerrain = ComponentType<TerrainStrip>("TerrainStrip")
                             .Field("points", &TerrainStrip::points)
                             .Field("width", &TerrainStrip::width, 0.1f, 100000.0f)
                             .Field("flatWidth", &TerrainStrip::flatWidth)
                             .Field("drop", &TerrainStrip::drop)
                             .Field("sideSteps", &TerrainStrip::sideSteps)
                             .Field("seed", &TerrainStrip::seed)
                             .Field("color", &TerrainStrip::color)
                             .Field("buildCollider", &TerrainStrip::buildCollider);

template <typename T>
T* Ensure(GameObject& g) {
  if (T* c = g.GetComponent<T>()) return c;
  return g.AddComponent<T>();
}

// Takes the mesh by value because it is consumed here: the filter ends up owning it.
void Apply(GameObject& g, Mesh mesh, std::vector<math::Color> materials, bool collider) {
  // Positions and indices must be copied before the mesh is moved into the filter below.
  std::vector<math::Vector3> verts = mesh.positions;
  std::vector<int> tris(mesh.indices.begin(), mesh.indices.end());
  mesh.releaseAfterUpload = true;  // the collider has its own copy
  Ensure<MeshFilter>(g)->SetMesh(std::move(mesh));
  Ensure<MeshRenderer>(g)->materials = std::move(materials);
  if (collider) Ensure<MeshCollider>(g)->SetMesh(std::move(verts), std::move(tris));
}

}  // namespace

// Uses the transform as it is at the time of the call, so a list fetched before the object moved
// is out of date.
std::vector<math::Vector3> RoadPiece::SplinePoints() const {
  std::vector<math::Vector3> out;
  out.reserve(points.size());
  for (auto& p : points) out.push_back(transform().TransformPoint(p));
  return out;
}

// With fewer than two points it returns before touching any component, so what an earlier build
// made stays in place.
void RoadPiece::Build() {
  if (points.size() < 2) {
    Log::Error("road piece '{}' needs at least two centre-line points, has {}", gameObject().Path(),
               points.size());
    return;
  }
  Apply(gameObject(), Mesh::RoadRibbon(points, width, thickness), colors, buildCollider);
}

void TerrainStrip::Build() {
  if (points.size() < 2) {
    Log::Error("terrain strip '{}' needs at least two centre-line points", gameObject().Path());
    return;
  }
  // The cast maps a negative seed to a large unsigned one, -1 to 4294967295, so it is still a
  // valid and repeatable input.
  Apply(gameObject(),
        Mesh::Terrain(points, width, flatWidth, drop, sideSteps, static_cast<std::uint32_t>(seed)), {color},
        buildCollider);
}

}  // namespace engine

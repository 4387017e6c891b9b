/*
 * Builds a road mesh along a smoothed centre line and, when a terrain width is set, a ground mesh
 * on a child object along the same line. Awake runs Build, which takes the line from CenterLine
 * and reuses the components and child it finds, so it can run again after the fields change.
 */
#include "engine/render/road_ribbon_mesh.h"

#include "engine/core/world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

using math::Vector3;

static const auto kReg = ComponentType<RoadRibbonMesh>("RoadRibbonMesh")
                             .Field("points", &RoadRibbonMesh::points)
                             .Field("width", &RoadRibbonMesh::width, 0.1f, 1000.0f)
                             .Field("thickness", &RoadRibbonMesh::thickness)
                             .Field("subdivisions", &RoadRibbonMesh::subdivisions)
                             .Field("terrainWidth", &RoadRibbonMesh::terrainWidth)
                             .Field("terrainDrop", &RoadRibbonMesh::terrainDrop)
                             .Field("terrainColor", &RoadRibbonMesh::terrainColor);

void RoadRibbonMesh::Awake() { Build(); }

std::vector<Vector3> RoadRibbonMesh::CenterLine() const {
  std::vector<Vector3> src = points;
  if (src.empty()) {
    // Without explicit points, the children's local positions are the road points in child order.
    // The generated ground is a child too, and is skipped so a rebuild does not take it for a
    // point.
    for (Transform* c : transform().children())
      if (c->gameObject().name != "Terrain") src.push_back(c->localPosition());
  }
  // Two points make a straight line, so there is nothing to smooth.
  if (src.size() < 3 || subdivisions <= 0) return src;
  std::vector<Vector3> out;
  // With subdivisions at 1 each stretch gives 2 points, so 3 source points become 2 * 2 + 1 = 5.
  const int steps = subdivisions + 1;
  for (std::size_t i = 0; i + 1 < src.size(); ++i) {
    // The curve needs a neighbour on each side; at the ends the end point stands in for the
    // missing one.
    Vector3 p0 = src[i == 0 ? 0 : i - 1], p1 = src[i], p2 = src[i + 1];
    Vector3 p3 = src[std::min(i + 2, src.size() - 1)];
    for (int s = 0; s < steps; ++s) {
      float t = static_cast<float>(s) / static_cast<float>(steps);
      float t2 = t * t, t3 = t2 * t;
      // Uniform Catmull-Rom spline: at t = 0 it gives exactly p1, so the road passes through every
      // source point.
      out.push_back(
          (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
          0.5f);
    }
  }
  // t stops short of 1 in each stretch, as the next one starts there; the last point has no next
  // stretch and is added here.
  out.push_back(src.back());
  return out;
}

void RoadRibbonMesh::Build() {
  auto line = CenterLine();
  auto* filter = GetComponent<MeshFilter>();
  if (!filter) filter = gameObject().AddComponent<MeshFilter>();
  Mesh road = Mesh::RoadRibbon(line, width, thickness);
  road.releaseAfterUpload = true;  // only drawn; a rebuild makes a new one
  filter->SetMesh(std::move(road));
  // Colours are set only on a renderer added here, so one already on the object keeps its own.
  if (!GetComponent<MeshRenderer>()) {
    auto* r = gameObject().AddComponent<MeshRenderer>();
    r->materials = {{0.3f, 0.31f, 0.34f, 1}, {0.45f, 0.42f, 0.38f, 1}, {0.95f, 0.93f, 0.85f, 1}};
  }
  if (terrainWidth > 0) {
    Transform* existing = transform().Find("Terrain");
    GameObject* g = existing ? &existing->gameObject() : nullptr;
    if (!g) {
      g = GameObject::Create("Terrain");
      g->SetLayer(gameObject().layer());
      g->transform().SetParent(&transform(), false);
    }
    auto* tf = g->GetComponent<MeshFilter>();
    if (!tf) tf = g->AddComponent<MeshFilter>();
    Mesh ground = Mesh::Terrain(line, terrainWidth, width + 1.0f, terrainDrop, 5);
    ground.releaseAfterUpload = true;
    tf->SetMesh(std::move(ground));
    auto* tr = g->GetComponent<MeshRenderer>();
    if (!tr) tr = g->AddComponent<MeshRenderer>();
    tr->materials = {terrainColor};
  }
}

}  // namespace engine

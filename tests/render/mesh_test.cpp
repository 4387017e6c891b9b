#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/road/road_piece.h"

namespace {

using engine::Mesh;
using engine::math::Vector3;

// Every triangle's stored normal points away from the mesh centre (closed convex shapes).
void ExpectOutwardNormals(const Mesh& m) {
  Vector3 centre = m.bounds().center();
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    Vector3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
            c = m.positions[m.indices[i + 2]];
    Vector3 mid = (a + b + c) / 3;
    Vector3 n = m.normals[m.indices[i]];
    EXPECT_NEAR(n.magnitude(), 1, 1e-4);
    EXPECT_GT(Vector3::Dot(n, mid - centre), 0) << "triangle " << i / 3;
  }
}

TEST(MeshBuilders, ClosedShapesHaveBoundsAndOutwardNormals) {
  struct Case {
    const char* name;
    Mesh mesh;
    Vector3 extents;
  };
  Case cases[] = {
      {"box", Mesh::Box({2, 4, 6}), {1, 2, 3}},
      {"cylinder", Mesh::Cylinder(1.5f, 3, 24), {1.5f, 1.5f, 1.5f}},
      {"sphere", Mesh::Sphere(2, 16, 10), {2, 2, 2}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.mesh.bounds().extents().x, c.extents.x, 1e-3);
    EXPECT_NEAR(c.mesh.bounds().extents().y, c.extents.y, 1e-3);
    EXPECT_NEAR(c.mesh.bounds().extents().z, c.extents.z, 1e-2);
    EXPECT_EQ(c.mesh.positions.size(), c.mesh.normals.size());
    EXPECT_EQ(c.mesh.positions.size(), c.mesh.colors.size());
    for (auto i : c.mesh.indices) ASSERT_LT(i, c.mesh.positions.size());
    ExpectOutwardNormals(c.mesh);
  }
  EXPECT_EQ(Mesh::Box({1, 1, 1}).triangleCount(), 12u);
}

TEST(MeshBuilders, PlaneFacesUp) {
  Mesh p = Mesh::Plane({10, 4});
  EXPECT_EQ(p.triangleCount(), 2u);
  EXPECT_NEAR(p.bounds().extents().x, 5, 1e-5);
  EXPECT_NEAR(p.bounds().extents().z, 2, 1e-5);
  for (auto& n : p.normals) EXPECT_NEAR(n.y, 1, 1e-5);
}

TEST(MeshBuilders, EveryEditGetsANewRevision) {
  Mesh a = Mesh::Box({1, 1, 1});
  Mesh b = Mesh::Box({1, 1, 1});
  EXPECT_NE(a.revision(), b.revision());
  auto before = a.revision();
  a.positions[0].x = 5;
  a.MarkChanged();
  EXPECT_NE(a.revision(), before);
  EXPECT_NEAR(a.bounds().max.x, 5, 1e-6);
}

TEST(RoadRibbon, SurfaceSpansTheWidthAndFacesUp) {
  // A right-hand bend: straight along +z, then turning toward +x.
  std::vector<Vector3> line{{0, 0, 0}, {0, 0, 10}, {3, 0, 18}, {10, 1, 24}};
  Mesh road = Mesh::RoadRibbon(line, 8, 0.5f);
  ASSERT_EQ(road.subMeshCount(), 3u);
  auto surface = road.subMesh(0);
  EXPECT_EQ(surface.count, 6u * (line.size() - 1));
  for (std::uint32_t k = surface.start; k < surface.start + surface.count; ++k) {
    EXPECT_GT(road.normals[road.indices[k]].y, 0.9f);
  }
  // First cross-section: the edges sit width/2 either side of the line, perpendicular to it.
  const auto& p = road.positions;
  EXPECT_NEAR(Vector3::Distance(p[0], p[3]), 8, 1e-3);
  EXPECT_NEAR(p[0].x, -4, 1e-3);  // left of a line heading +z is -x
  EXPECT_NEAR(p[3].x, 4, 1e-3);
  // Sides reach down by the thickness.
  EXPECT_NEAR(road.bounds().min.y, -0.5f, 1e-4);
  // The centre marking is dashed: fewer quads than segments, but some.
  auto marks = road.subMesh(2);
  EXPECT_GT(marks.count, 0u);
}

TEST(RoadRibbon, DegenerateLinesGiveEmptyMeshes) {
  EXPECT_TRUE(Mesh::RoadRibbon({}, 8, 0.5f).indices.empty());
  EXPECT_TRUE(Mesh::RoadRibbon({{1, 2, 3}}, 8, 0.5f).indices.empty());
  EXPECT_TRUE(Mesh::Terrain({{1, 2, 3}}, 40).indices.empty());
}

TEST(Terrain, MiddleFollowsTheLineAndEdgesFallAway) {
  std::vector<Vector3> line;
  for (int i = 0; i < 10; ++i) line.push_back({0, 2, static_cast<float>(i) * 5});
  Mesh t = Mesh::Terrain(line, 60, 10, 6, 4, 7);
  ASSERT_FALSE(t.indices.empty());
  float maxY = -1e9f, minY = 1e9f;
  for (auto& p : t.positions) {
    maxY = std::max(maxY, p.y);
    minY = std::min(minY, p.y);
    if (std::fabs(p.x) <= 5.01f) {
      EXPECT_NEAR(p.y, 2 - 0.05f, 1e-3);  // just under a road on the line
    }
  }
  EXPECT_LE(maxY, 2 + 6);
  EXPECT_LT(minY, 2 - 2);  // the outer edge has dropped
  EXPECT_NEAR(t.bounds().extents().x, 30, 0.5);
}

}  // namespace

namespace {

TEST(Terrain, TightBendsDoNotFoldTheGround) {
  // A hairpin of radius 10 under a strip 60 wide: the inner rows must not fold back.
  std::vector<Vector3> line;
  for (int i = 0; i <= 24; ++i) {
    float a = static_cast<float>(i) / 24 * 3.14159f;
    line.push_back({10 - 10 * std::cos(a), 0, 10 * std::sin(a)});
  }
  Mesh t = Mesh::Terrain(line, 60, 8, 3, 4);
  int upsideDown = 0;
  for (std::size_t i = 0; i < t.indices.size(); i += 3) {
    Vector3 a = t.positions[t.indices[i]], b = t.positions[t.indices[i + 1]],
            c = t.positions[t.indices[i + 2]];
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (n.sqrMagnitude() > 1e-8f && n.y < 0) ++upsideDown;
  }
  // Unclamped, over a third of the inner triangles flip; a stray one where the strip ends is fine.
  EXPECT_LE(upsideDown, static_cast<int>(t.triangleCount() / 100));
}

TEST(MeshFilter, SameShapesShareOneMesh) {
  engine::World world;
  auto filter = [](engine::MeshKind kind, engine::math::Vector3 size, float radius, int segments) {
    auto* f = engine::GameObject::Create("part")->AddComponent<engine::MeshFilter>();
    f->kind = kind;
    f->size = size;
    f->radius = radius;
    f->segments = segments;
    return f;
  };
  using K = engine::MeshKind;
  struct Case {
    const char* what;
    engine::MeshFilter* a;
    engine::MeshFilter* b;
    bool shared;
  };
  const Case cases[] = {
      {"two equal boxes", filter(K::Box, {1, 2, 3}, 0.5f, 16), filter(K::Box, {1, 2, 3}, 0.9f, 8), true},
      {"boxes of other sizes", filter(K::Box, {1, 2, 3}, 0.5f, 16), filter(K::Box, {1, 2, 4}, 0.5f, 16),
       false},
      {"a sphere and a cylinder", filter(K::Sphere, {1, 1, 1}, 0.5f, 16),
       filter(K::Cylinder, {1, 1, 1}, 0.5f, 16), false},
      {"cylinders of other segments", filter(K::Cylinder, {1, 1, 1}, 0.5f, 16),
       filter(K::Cylinder, {1, 1, 1}, 0.5f, 12), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a->sharedMesh() == c.b->sharedMesh(), c.shared) << c.what;

  // Rebuilt with other parameters, a filter leaves the shape it shared as it was.
  engine::MeshFilter* a = cases[0].a;
  engine::MeshFilter* b = cases[0].b;
  const std::shared_ptr<engine::Mesh> before = b->sharedMesh();
  const std::uint64_t revision = before->revision();
  a->size = {5, 5, 5};
  a->Rebuild();
  EXPECT_NE(a->sharedMesh(), b->sharedMesh());
  EXPECT_EQ(b->sharedMesh(), before);
  EXPECT_EQ(b->sharedMesh()->revision(), revision);
  EXPECT_NEAR(a->sharedMesh()->bounds().extents().x * 2, 5.0f, 1e-4f);
}

}  // namespace

namespace {

// What the drawing, the culling and the finish line read stays when the arrays go; an edit
// brings the arrays back as what is drawn.
TEST(MeshArrays, ReleasedMeshesKeepTheirCountsBoundsAndParts) {
  struct Case {
    const char* name;
    Mesh mesh;
  };
  Mesh road = Mesh::RoadRibbon({{0, 0, 0}, {0, 0, 10}, {5, 1, 20}}, 6, 0.5f);
  Case cases[] = {{"box", Mesh::Box({2, 4, 6})}, {"road", road}};
  for (Case& c : cases) {
    Mesh& m = c.mesh;
    const std::size_t vertices = m.positions.size(), indices = m.indices.size(), parts = m.subMeshCount();
    std::vector<Mesh::SubMesh> subs;
    for (std::size_t s = 0; s < parts; ++s) subs.push_back(m.subMesh(s));
    const engine::Aabb bounds = m.bounds();
    const auto revision = m.revision();
    m.ReleaseArrays();
    EXPECT_TRUE(m.released()) << c.name;
    EXPECT_TRUE(m.positions.empty() && m.normals.empty() && m.colors.empty() && m.indices.empty()) << c.name;
    EXPECT_EQ(m.vertexCount(), vertices) << c.name;
    EXPECT_EQ(m.indexCount(), indices) << c.name;
    EXPECT_EQ(m.triangleCount(), indices / 3) << c.name;
    ASSERT_EQ(m.subMeshCount(), parts) << c.name;
    for (std::size_t s = 0; s < parts; ++s) {
      EXPECT_EQ(m.subMesh(s).start, subs[s].start) << c.name;
      EXPECT_EQ(m.subMesh(s).count, subs[s].count) << c.name;
    }
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds().min, bounds.min) << c.name;
    EXPECT_EQ(m.bounds().max, bounds.max) << c.name;
    EXPECT_EQ(m.revision(), revision) << c.name << ": nothing to upload again";

    m.submeshes.clear();
    m.AddTriangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, engine::math::Color::white());
    m.MarkChanged();
    EXPECT_FALSE(m.released()) << c.name;
    EXPECT_EQ(m.vertexCount(), 3u) << c.name;
    EXPECT_EQ(m.subMesh(0).count, 3u) << c.name;
    EXPECT_NE(m.revision(), revision) << c.name;
  }
}

// A road's drawn mesh gives up its arrays once uploaded: the collider holds its own triangles, and
// the renderer its bounds.
TEST(MeshArrays, AReleasedRoadStillCarriesAndIsStillCulled) {
  engine::World w;
  engine::GameObject* g = engine::GameObject::Create("Road");
  g->SetActive(false);  // builds when it wakes, with its centre line set
  g->AddComponent<engine::RoadPiece>()->points = {{0, 0, 0}, {0, 0, 25}, {0, 0, 50}};
  g->SetActive(true);
  const auto& mesh = g->GetComponent<engine::MeshFilter>()->sharedMesh();
  ASSERT_TRUE(mesh->releaseAfterUpload);
  mesh->ReleaseArrays();  // as the renderer does once the GPU has them
  w.Step(1.0 / 60);
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast({0, 10, 25}, {0, -1, 0}, 20, ~0u, hit));
  EXPECT_NEAR(hit.distance, 10, 0.05f);
  engine::Aabb bounds;
  ASSERT_TRUE(g->GetComponent<engine::MeshRenderer>()->WorldBounds(bounds));
  EXPECT_GT(bounds.max.z - bounds.min.z, 45);
}

}  // namespace

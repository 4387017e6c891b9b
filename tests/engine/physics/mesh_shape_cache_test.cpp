// Static meshes are built once and shared: a road loaded again drives exactly as the first time,
// and meshes nobody uses are dropped within the budget.
#include "engine/physics/detail/mesh_shape_cache.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/detail/sim_state.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;

engine::RoadMesh Hills() {
  return engine::RoadMesh::Along(
      [](float t) { return Vector3(0, 2.0f * std::sin(t * 12.0f), t * 200.0f - 10.0f); }, 120, 8.0f);
}

// Builds the road and a truck, drives four seconds and returns every pose of the truck's body;
// the objects are removed afterwards.
std::vector<float> DriveOnce(engine::World& w, const engine::RoadMesh& road) {
  auto* mc = MakeRoad(road);
  Truck t = MakeTruck({0, 2.5f, 0});
  t.Drive(600);
  std::vector<float> poses;
  for (int i = 0; i < 200; ++i) {
    w.Step(0.02);
    const Vector3 p = t.root->transform().position();
    const Quaternion q = t.root->transform().rotation();
    poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  engine::DestroyImmediate(t.root);
  engine::DestroyImmediate(&mc->gameObject());
  return poses;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(MeshShapeCache, ARoadBuiltAgainSharesItsTreeAndDrivesTheSame) {
  std::vector<float> fresh;
  {
    engine::World w;  // a fresh world builds its own tree
    fresh = DriveOnce(w, Hills());
  }
  engine::World w;
  const std::vector<float> first = DriveOnce(w, Hills());
  const std::vector<float> again = DriveOnce(w, Hills());
  auto& cache = w.Get<engine::MeshShapeCache>();
  EXPECT_EQ(cache.builds(), 1u);
  EXPECT_TRUE(SameBits(fresh, first));
  EXPECT_TRUE(SameBits(first, again));
  EXPECT_GT(first[first.size() - 5], 20.0f);  // the truck did drive along the road

  // Two roads of one mesh at once share it; another mesh (or the same one scaled) is its own.
  auto* a = MakeRoad(Hills());
  auto* b = MakeRoad(Hills(), {30, 0, 0}, "Road 2");
  auto* scaled = MakeRoad(Hills(), {-30, 0, 0}, "Road 3");
  scaled->transform().SetLocalScale({1, 1.5f, 1});
  auto* flat = MakeRoad(engine::RoadMesh::Straight(50, 8), {60, 0, 0}, "Flat");
  w.Step(0.02);
  EXPECT_EQ(cache.builds(), 3u);
  engine::RaycastHit ha, hb;
  ASSERT_TRUE(engine::Physics::Raycast({0, 10, 50}, {0, -1, 0}, 20, ~0u, ha));
  ASSERT_TRUE(engine::Physics::Raycast({30, 10, 50}, {0, -1, 0}, 20, ~0u, hb));
  EXPECT_EQ(ha.collider, a);
  EXPECT_EQ(hb.collider, b);
  EXPECT_EQ(ha.distance, hb.distance);
  EXPECT_EQ(ha.normal, hb.normal);
  (void)flat;

  // A collider's shape is what building the mesh directly gives: bounds, tree and edge angles.
  auto& shared = static_cast<btBvhTriangleMeshShape&>(*a->sim().shape->shape);
  const auto& baked = *a->sim().shape->source;
  btTriangleIndexVertexArray mesh(static_cast<int>(baked.indices.size() / 3),
                                  const_cast<int*>(baked.indices.data()), 3 * sizeof(int),
                                  static_cast<int>(baked.vertices.size() / 3),
                                  const_cast<float*>(baked.vertices.data()), 3 * sizeof(float));
  btBvhTriangleMeshShape direct(&mesh, true);
  btTriangleInfoMap edges;
  btGenerateInternalEdgeInfo(&direct, &edges);
  for (int i = 0; i < 3; ++i) {  // btVector3's == also compares the unused fourth lane
    EXPECT_EQ(shared.getLocalAabbMin()[i], direct.getLocalAabbMin()[i]);
    EXPECT_EQ(shared.getLocalAabbMax()[i], direct.getLocalAabbMax()[i]);
  }
  EXPECT_EQ(shared.getOptimizedBvh()->getQuantizedNodeArray().size(),
            direct.getOptimizedBvh()->getQuantizedNodeArray().size());
  const btTriangleInfoMap* got = shared.getTriangleInfoMap();
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->size(), edges.size());
  ASSERT_GT(edges.size(), 0);
  for (int i = 0; i < edges.size(); ++i) {
    const btTriangleInfo* e = got->find(edges.getKeyAtIndex(i));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_edgeV0V1Angle, edges.getAtIndex(i)->m_edgeV0V1Angle);
    EXPECT_EQ(e->m_edgeV2V0Angle, edges.getAtIndex(i)->m_edgeV2V0Angle);
  }
}

TEST(MeshShapeCache, MeshesNobodyUsesGoOldestFirstBeyondTheBudget) {
  engine::World w;
  auto& cache = w.Get<engine::MeshShapeCache>();
  auto strip = [](float length) { return engine::RoadMesh::Straight(length, 8, 0, 10); };
  const std::size_t triangles = strip(10).indices.size() / 3;
  cache.unusedTriangleBudget = 2 * triangles;  // room for two unused strips

  auto* kept = MakeRoad(strip(10), {}, "kept");
  std::vector<engine::MeshCollider*> gone;
  for (int i = 1; i <= 3; ++i) gone.push_back(MakeRoad(strip(10 + i), {10.0f * i, 0, 0}, "gone"));
  w.Step(0.02);
  EXPECT_EQ(cache.meshCount(), 4u);
  for (auto* g : gone) engine::DestroyImmediate(&g->gameObject());

  // The next build trims: the oldest unused strip goes, the one in use stays whatever its age.
  MakeRoad(strip(20), {80, 0, 0}, "new");
  w.Step(0.02);
  EXPECT_EQ(cache.meshCount(), 4u);  // kept, the two newest unused, new
  EXPECT_EQ(cache.builds(), 5u);
  MakeRoad(strip(12), {90, 0, 0}, "back");      // an unused strip still kept comes back without a build
  MakeRoad(strip(11), {100, 0, 0}, "rebuilt");  // the dropped one is built anew
  w.Step(0.02);
  EXPECT_EQ(cache.builds(), 6u);
  (void)kept;
}

}  // namespace

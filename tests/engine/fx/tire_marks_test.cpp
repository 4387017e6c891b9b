// Tyre streaks: laid behind a wheel on the ground for a while, in a fixed ring of quads.
#include "engine/fx/tire_marks.h"

#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "tests/engine/physics/physics_fixtures.h"

namespace {

using namespace physicstest;
using engine::TireMarks;

// Runs 50 steps of 0.02 s per second; the cast drops a partial step.
void StepFor(engine::World& w, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 50); ++i) w.Step(0.02);
}

TEST(TireMarks, AStreakFollowsTheWheelOnTheGroundForItsTimeOnly) {
  engine::World w;
  MakeRoad(engine::RoadMesh::Straight(400, 12, 0, 40), {0, 0, -20});
  Truck t = MakeTruck({0, 0, 0});
  // Gives the truck a second to settle on the road, and the next second under drive gets the wheel
  // moving before the streak starts.
  StepFor(w, 1);
  t.Drive(500);
  StepFor(w, 1);
  TireMarks& marks = TireMarks::Main();
  const float startZ = t.wheels[2]->transform().position().z;
  marks.Follow(t.wheels[2], 1, 0.3f);
  // Lasts 0.2 s longer than the streak's 1 s, so the trail has ended by the time it is counted.
  StepFor(w, 1.2f);
  const float endZ = t.wheels[2]->transform().position().z;
  const int laid = marks.segmentCount();
  EXPECT_GE(laid, 5);
  EXPECT_EQ(marks.trailCount(), 0) << "the streak ends after its time";
  const auto& mesh = marks.GetComponent<engine::MeshFilter>()->sharedMesh();
  // Each segment is a quad with four vertices of its own, not shared with its neighbour.
  ASSERT_EQ(mesh->positions.size(), static_cast<std::size_t>(laid) * 4);
  for (const Vector3& p : mesh->positions) {
    EXPECT_NEAR(p.y, TireMarks::kLift, 0.02f) << "on the road, just above it";
    EXPECT_GT(p.z, startZ - 1);
    EXPECT_LT(p.z, endZ + 1);
  }
  // Extents are half sizes, hence the doubling. The truck drives along z, so x measures the width
  // of the streak.
  EXPECT_NEAR(mesh->bounds().extents().x * 2, 0.3f, 0.05f) << "as wide as asked";
  StepFor(w, 1);
  // The truck has had another second to roll, yet the finished streak gains no segments.
  EXPECT_EQ(marks.segmentCount(), laid);
}

TEST(TireMarks, TheRingKeepsItsSizeAndEachSceneStartsClean) {
  engine::World w;
  TireMarks& marks = TireMarks::Main();
  EXPECT_EQ(&TireMarks::Main(), &marks);
  // Segment i covers z from i to i + 1. With 50 more than the ring holds, segments 0 to 49 are
  // overwritten, which leaves z from 50 up to kMaxSegments + 50; the bounds checks below allow 10
  // units of slack at each end.
  for (int i = 0; i < TireMarks::kMaxSegments + 50; ++i)
    marks.AddSegment({0, 0, static_cast<float>(i)}, {0, 0, i + 1.0f}, Vector3::up(), 0.3f);
  EXPECT_EQ(marks.segmentCount(), TireMarks::kMaxSegments);
  const auto& mesh = marks.GetComponent<engine::MeshFilter>()->sharedMesh();
  EXPECT_EQ(mesh->positions.size(), static_cast<std::size_t>(TireMarks::kMaxSegments) * 4);
  EXPECT_GT(mesh->bounds().max.z, TireMarks::kMaxSegments + 40.0f) << "the newest overwrote the oldest";
  EXPECT_GT(mesh->bounds().min.z, 40.0f);
  // Each triangle winds its front toward its normal as the shipped ground plane does, so the
  // renderer, which drops faces turned away, draws the marks from above.
  auto facing = [](const std::vector<Vector3>& p, const std::vector<std::uint32_t>& idx, std::size_t t,
                   const Vector3& n) {
    // t is the position of the triangle's first index. The cross product of two edges gives the
    // side the winding faces, and the sign of its dot product with n tells whether that is the
    // normal's side.
    const Vector3 a = p[idx[t]], b = p[idx[t + 1]], c = p[idx[t + 2]];
    return Vector3::Dot(Vector3::Cross(b - a, c - a), n) > 0;
  };
  // Taking the expected sign from the plane avoids writing a winding convention into the test.
  const engine::Mesh plane = engine::Mesh::Plane({1, 1});
  const bool front = facing(plane.positions, plane.indices, 0, plane.normals[plane.indices[0]]);
  for (std::size_t t = 0; t < 12; t += 3)
    EXPECT_EQ(facing(mesh->positions, mesh->indices, t, mesh->normals[mesh->indices[t]]), front) << t;
  marks.AddSegment({0, 0, 0}, {0, 0, 0}, Vector3::up(), 0.3f);  // no length: nothing to lay
  // Main() must notice that its object is gone and make an empty one. The marks reference is
  // invalid after this call, so the check asks Main() again.
  engine::DestroyImmediate(&marks.gameObject());
  EXPECT_EQ(TireMarks::Main().segmentCount(), 0);
}

}  // namespace

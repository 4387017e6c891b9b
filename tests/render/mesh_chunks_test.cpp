// A big mesh is drawn only where its runs of triangles meet the view.
#include "engine/render/mesh_chunks.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/frustum.h"
#include "engine/render/mesh.h"

namespace {

using engine::MeshChunks;
using engine::math::Matrix4x4;
using engine::math::Vector3;

// A strip of quads along +z, one metre each: triangles in order along the line, in two submeshes
// (the first `split` quads, then the rest).
engine::Mesh Strip(int quads, int split) {
  engine::Mesh m;
  for (int i = 0; i < quads; ++i) {
    if (i == 0 || i == split) m.BeginSubMesh();
    const float z = static_cast<float>(i);
    m.AddQuad({-1, 0, z}, {-1, 0, z + 1}, {1, 0, z + 1}, {1, 0, z}, {1, 1, 1, 1});
  }
  return m;
}

// Looking along +z from z = 0, seeing 10 to 100 m ahead only.
engine::Frustum View() {
  const Matrix4x4 proj = Matrix4x4::Perspective(60, 16.0f / 9.0f, 10, 100);
  const Matrix4x4 view = Matrix4x4::LookAt({0, 2, 0}, {0, 2, 1}, Vector3::up());
  return engine::Frustum(proj * view);
}

TEST(MeshChunks, OnlyTheRunsInViewAreDrawnMergedAndWithinTheirSubmesh) {
  engine::Mesh m = Strip(1000, 600);  // 2000 triangles
  MeshChunks chunks;
  chunks.Build(m);
  ASSERT_FALSE(chunks.empty());
  std::vector<MeshChunks::Range> out;
  const auto first = m.subMesh(0), second = m.subMesh(1);

  // The first submesh runs 0..600 m: what lies 10..100 m ahead, in one merged range.
  chunks.Visible(first.start, first.count, Matrix4x4::identity(), View(), out);
  ASSERT_EQ(out.size(), 1u);
  const float from = static_cast<float>(out[0].start / 6),
              to = static_cast<float>((out[0].start + out[0].count) / 6);
  EXPECT_LE(from, 10);
  EXPECT_GE(to, 100);
  EXPECT_LT(out[0].count, first.count / 3) << "most of the strip is culled";
  EXPECT_EQ(out[0].count % 3, 0u);

  // The second submesh (600..1000 m) is out of view, unless the strip is moved back toward the camera.
  chunks.Visible(second.start, second.count, Matrix4x4::identity(), View(), out);
  EXPECT_TRUE(out.empty());
  chunks.Visible(second.start, second.count, Matrix4x4::Translate({0, 0, -600}), View(), out);
  ASSERT_FALSE(out.empty());
  EXPECT_GE(out.front().start, second.start);
  EXPECT_LE(out.back().start + out.back().count, second.start + second.count);
}

TEST(MeshChunks, SmallMeshesAreDrawnWhole) {
  engine::Mesh m = Strip(100, 100);  // 200 triangles: under two runs
  MeshChunks chunks;
  chunks.Build(m);
  EXPECT_TRUE(chunks.empty());
  std::vector<MeshChunks::Range> out;
  chunks.Visible(0, static_cast<std::uint32_t>(m.indices.size()), Matrix4x4::Translate({0, 0, 5000}), View(),
                 out);
  ASSERT_EQ(out.size(), 1u) << "the renderer's own culling decides for small meshes";
  EXPECT_EQ(out[0].count, m.indices.size());
}

}  // namespace

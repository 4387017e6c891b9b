// Renderers of one mesh, colour and kind of shadows are drawn together; the rest, and groups of
// one, one by one, all in the order of the list; and a steady frame groups with no new room.
#include "engine/render/instance_grouping.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::InstanceGrouping;
using engine::MeshRenderer;
using Color = engine::math::Color;

// The grouping only keeps and hands back renderer pointers: stand-ins do.
MeshRenderer* R(int i) {
  return reinterpret_cast<MeshRenderer*>(static_cast<std::uintptr_t>(0x1000 + 16 * i));
}
const engine::Mesh* M(int i) {
  return reinterpret_cast<const engine::Mesh*>(static_cast<std::uintptr_t>(0x9000 + 16 * i));
}

void Fill(InstanceGrouping& g) {
  const Color red{1, 0, 0, 1}, grey{0.5f, 0.5f, 0.5f, 1};
  g.Clear();
  g.Add(R(0), {M(1), red, 3});
  g.AddSingle(R(1));
  g.Add(R(2), {M(2), grey, 3});
  g.Add(R(3), {M(1), red, 3});
  g.Add(R(4), {M(1), red, 0});  // same mesh and colour, no shadows: apart
  g.Add(R(5), {M(2), grey, 3});
  g.Add(R(6), {M(1), grey, 3});  // another colour: alone
  g.Add(R(7), {M(1), red, 3});
  g.Finish();
}

TEST(InstanceGrouping, GroupsByMeshColourAndShadowsKeepingTheListsOrder) {
  InstanceGrouping g;
  Fill(g);
  ASSERT_EQ(g.groups().size(), 2u);
  const auto& a = g.groups()[0];
  EXPECT_EQ(a.rank, 0u);
  ASSERT_EQ(a.count, 3u);
  EXPECT_EQ(g.members()[a.first], R(0));
  EXPECT_EQ(g.members()[a.first + 1], R(3));
  EXPECT_EQ(g.members()[a.first + 2], R(7));
  const auto& b = g.groups()[1];
  EXPECT_EQ(b.rank, 2u);
  ASSERT_EQ(b.count, 2u);
  EXPECT_EQ(g.members()[b.first], R(2));
  EXPECT_EQ(g.members()[b.first + 1], R(5));
  EXPECT_EQ(g.singles(), (std::vector<MeshRenderer*>{R(1), R(4), R(6)}));
  EXPECT_EQ(g.singleRanks(), (std::vector<std::size_t>{1, 4, 6}));
}

TEST(InstanceGrouping, TheNextFrameStartsAfreshInTheSameRoom) {
  InstanceGrouping g;
  Fill(g);
  const auto* members = g.members().data();
  const auto* singles = g.singles().data();
  Fill(g);
  EXPECT_EQ(g.groups().size(), 2u) << "nothing left over from the last frame";
  EXPECT_EQ(g.singles().size(), 3u);
  EXPECT_EQ(g.members().data(), members);
  EXPECT_EQ(g.singles().data(), singles);
}

}  // namespace

/*
 * Verifies that a transform's world pose stays right after something changes at it or above it in
 * the hierarchy. Most cases first read poses so that kept values exist, then move, turn, scale,
 * reparent or destroy objects and read again; a stale kept value would show as the old pose. A
 * three-level chain is the shared starting point, and the last case does the same for UI
 * rectangles, where a parent's size also moves its children.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// A chain root > mid > leaf, each 1 m along x from its parent; every pose read once, so each
// level holds a kept world pose before the case changes something.
struct Chain {
  // Must stay the first member: members are initialised in declaration order, and the Create calls
  // below need a world to exist.
  World w;
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid");
  GameObject* leaf = GameObject::Create("leaf");
  Chain() {
    // Passing false keeps the local pose, so the positions set below are plain offsets from the
    // parent.
    mid->transform().SetParent(&root->transform(), false);
    leaf->transform().SetParent(&mid->transform(), false);
    mid->transform().SetLocalPosition({1, 0, 0});
    leaf->transform().SetLocalPosition({1, 0, 0});
    ReadAll();
  }
  // The results are thrown away, as the reads matter only for leaving a kept pose at each level.
  void ReadAll() {
    for (GameObject* g : {root, mid, leaf}) {
      (void)g->transform().position();
      (void)g->transform().rotation();
    }
  }
};

TEST(TransformWorldPose, FollowsEveryChangeAboveAndAtItself) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing and get the chain as
    // an argument.
    void (*change)(Chain&);
    Vector3 leafPosition;
  };
  // The leaf starts at (2, 0, 0). A 90 degree turn of the root about y takes +x to -z, which gives
  // (0, 0, -2).
  const Case cases[] = {
      {"root moved",
       [](Chain& c) {
         c.root->transform().SetPosition({0, 5, 0});
       },
       {2, 5, 0}},
      {"mid moved locally",
       [](Chain& c) {
         c.mid->transform().SetLocalPosition({3, 0, 0});
       },
       {4, 0, 0}},
      {"leaf set in world",
       [](Chain& c) {
         c.leaf->transform().SetPosition({7, 7, 7});
       },
       {7, 7, 7}},
      {"root turned",
       [](Chain& c) { c.root->transform().SetRotation(Quaternion::Euler(0, 90, 0)); },
       {0, 0, -2}},
      {"mid scaled",
       [](Chain& c) {
         // Scale acts on children's offsets and not on mid's own position, so the leaf lands at 1
         // + 2 * 1 = 3.
         c.mid->transform().SetLocalScale({2, 2, 2});
       },
       {3, 0, 0}},
      {"root moved twice, read between",
       [](Chain& c) {
         c.root->transform().SetPosition({0, 1, 0});
         // Refills the kept poses between the moves, so the second move has to mark them out of
         // date again.
         c.ReadAll();
         c.root->transform().SetPosition({0, 2, 0});
       },
       {2, 2, 0}},
      {"only the mid read, then the root moved",
       [](Chain& c) {
         // After this move only mid is read, which leaves mid fresh and the leaf stale. The second
         // move must still reach the leaf through the refreshed mid.
         c.root->transform().SetPosition({0, 1, 0});
         (void)c.mid->transform().position();
         c.root->transform().SetPosition({0, 3, 0});
       },
       {2, 3, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chain c;
    k.change(c);
    ExpectNear(c.leaf->transform().position(), k.leafPosition);
    // The kept pose is the one worked out through the parents, to the bit.
    EXPECT_EQ(c.leaf->transform().position(),
              c.mid->transform().TransformPoint(c.leaf->transform().localPosition()));
  }
}

TEST(TransformWorldPose, RotationFollowsTheParents) {
  Chain c;
  c.mid->transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
  // Multiplied parent first and normalised at each level, because the check below compares with
  // equality and not a tolerance.
  Quaternion want = (c.root->transform().rotation() * Quaternion::Euler(0, 0, 90)).normalized();
  EXPECT_EQ(c.leaf->transform().rotation(), (want * c.leaf->transform().localRotation()).normalized());
  c.root->transform().Rotate({0, 30, 0});
  // Comparing the forward vector avoids the sign question, as q and -q are the same rotation.
  ExpectNear(c.leaf->transform().forward(), Quaternion::Euler(0, 30, 90) * Vector3::forward());
}

TEST(TransformWorldPose, Reparenting) {
  Chain c;
  GameObject* other = GameObject::Create("other");
  other->transform().SetPosition({0, 10, 0});
  (void)other->transform().position();
  // Keeping the local pose moves the object and everything below it.
  c.mid->transform().SetParent(&other->transform(), false);
  // Mid's local (1, 0, 0) is now added to other's (0, 10, 0), and the leaf lies 1 further along x.
  ExpectNear(c.mid->transform().position(), {1, 10, 0});
  ExpectNear(c.leaf->transform().position(), {2, 10, 0});
  // The old parent no longer reaches it; the new one does.
  c.root->transform().SetPosition({50, 0, 0});
  ExpectNear(c.leaf->transform().position(), {2, 10, 0});
  other->transform().SetPosition({0, 20, 0});
  ExpectNear(c.leaf->transform().position(), {2, 20, 0});
  // Keeping the world pose, and to the root.
  c.leaf->transform().SetParent(&c.root->transform(), true);
  ExpectNear(c.leaf->transform().position(), {2, 20, 0});
  // The root stood at x = 50 when the leaf joined it at world x = 2, so the stored local x is 2 -
  // 50 = -48. Moving the root to the origin makes that offset visible.
  c.root->transform().SetPosition({0, 0, 0});
  ExpectNear(c.leaf->transform().position(), {-48, 20, 0});
  // A null parent puts the leaf at the top level, after which the root's move must not touch it.
  c.leaf->transform().SetParent(nullptr, true);
  c.root->transform().SetPosition({9, 9, 9});
  ExpectNear(c.leaf->transform().position(), {-48, 20, 0});
}

TEST(TransformWorldPose, DestroyedChildrenLeaveTheRestFollowing) {
  Chain c;
  GameObject* sibling = GameObject::Create("sibling");
  sibling->transform().SetParent(&c.mid->transform(), false);
  sibling->transform().SetLocalPosition({0, 1, 0});
  (void)sibling->transform().position();
  // The leaf was attached to mid before the sibling, so this removes the earlier of two children.
  // c.leaf dangles from here on, and ReadAll must not be called again.
  DestroyImmediate(c.leaf);
  c.root->transform().SetPosition({0, 0, 4});
  // One unit of x from mid, one of y from the sibling itself and 4 of z from the root.
  ExpectNear(sibling->transform().position(), {1, 1, 4});
  // A new child in the destroyed one's place starts from its new parent.
  GameObject* fresh = GameObject::Create("fresh");
  fresh->transform().SetParent(&c.mid->transform(), false);
  // Its local position is zero, so it coincides with mid.
  ExpectNear(fresh->transform().position(), {1, 0, 4});
  c.mid->transform().SetLocalPosition({2, 0, 0});
  ExpectNear(fresh->transform().position(), {2, 0, 4});
}

TEST(TransformWorldPose, UiChildFollowsItsParentsLayout) {
  World w;
  GameObject* panel = GameObject::Create("panel", true);
  GameObject* item = GameObject::Create("item", true);
  item->transform().SetParent(&panel->transform(), false);
  auto* rect = item->transform().asRect();
  ASSERT_NE(rect, nullptr);
  // Both anchors at (1, 1) pin the item to the panel's upper right corner. For a 200 by 100 panel
  // centred on the origin that is (100, 50).
  rect->SetAnchorMin({1, 1});
  rect->SetAnchorMax({1, 1});
  panel->transform().asRect()->SetSizeDelta({200, 100});
  ExpectNear(item->transform().position(), {100, 50, 0});
  // The anchor point moves with the parent's size, which only the parent's layout holds.
  panel->transform().asRect()->SetSizeDelta({400, 100});
  ExpectNear(item->transform().position(), {200, 50, 0});
}

}  // namespace

#pragma once
// Skips the contact search of a body against a static triangle mesh while the body provably stays
// clear of it. A truck's body rides well above the road almost all the time, yet Bullet walks the
// road's tree and tests the body's boxes against every triangle in their bounds in every substep.
// After a search that found nothing, this gathers the triangles around the body once and keeps a
// lower bound of the body's distance to each (along the triangle's normal and along the body's own
// axes); later substeps only check that the body has not moved or turned by more than that margin
// since. A skipped search is one that would have added no contact and changed nothing, so runs are
// the same to the bit. Private to the physics module.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class ContactClearance {
 public:
  // Bullet's near callback with the skip in front; the clearance of the world being stepped is
  // set with Use for the duration of its step.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  static void Use(ContactClearance* clearance);

  ContactClearance();

  // Drops the bounds of pairs that were not searched or skipped in the step just ended.
  void EndStep();

  // Searches run and skipped since the start, for benchmarks.
  std::uint64_t searched() const { return searched_; }
  std::uint64_t skipped() const { return skipped_; }

 private:
  struct Near {
    btVector3 normal;  // world, unit
    btScalar plane;    // lower bound of the gap to the triangle's plane
    btScalar box;      // lower bound of the gap along the body's shapes' own axes
  };
  struct Bound {
    const btCollisionAlgorithm* algorithm = nullptr;
    const btCollisionShape* bodyShape = nullptr;
    int revision = 0;
    int manifolds = 0;
    const btCollisionShape* meshShape = nullptr;
    btTransform meshPose;
    btVector3 meshLo, meshHi;  // the mesh's bounds (world)
    btTransform bodyPose;      // when the bound was taken
    btScalar radius = 0;       // farthest point of the body's shape from its origin
    btScalar region = 0;       // every triangle left out is at least this far
    btScalar reach = 0;        // a point farther than this is never added
    std::vector<Near> triangles;
    btScalar nearestBox = 0;  // the least of the triangles' `box`
    bool valid = false;       // false: too close to the mesh when last tried
    std::uint64_t retry = 0;  // step of the next try
    std::uint64_t step = 0;   // last step the pair was met
  };

  // The pair is a compound body against a static triangle mesh: which object is which.
  static bool Qualifies(const btCollisionObject* a, const btCollisionObject* b,
                        const btCollisionObject*& body, const btCollisionObject*& mesh);
  bool Skip(const btBroadphasePair& pair, const btCollisionObject* body, const btCollisionObject* mesh);
  // Takes the pair's bound where the body is now; true when it holds (the body is clear).
  bool Renew(const btBroadphasePair& pair, const btCollisionObject* body, const btCollisionObject* mesh);
  // The pair's manifolds: how many, and whether all are empty.
  bool AllEmpty(btCollisionAlgorithm* algorithm, int& count);
  static std::uint64_t Key(const btBroadphasePair& pair);

  using Bounds = std::unordered_map<std::uint64_t, Bound>;
  Bounds bounds_;
  // Entries of pairs that went, with their lists' room, for the next pairs that come: pairs come
  // and go as props and cars pass, and a steady frame allocates nothing.
  std::vector<Bounds::node_type> spare_;
  btManifoldArray manifolds_;
  std::uint64_t step_ = 0;
  bool outrun_ = false;  // the last Skip failed only because the body moved too far for its bound
  std::uint64_t searched_ = 0, skipped_ = 0;
};

}  // namespace engine

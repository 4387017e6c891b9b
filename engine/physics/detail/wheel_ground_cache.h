#pragma once
// What lies near one wheel's ground ray, gathered once per physics step: the static triangle
// meshes' triangles, tested with the same arithmetic as Bullet's own mesh ray test instead of
// walking the meshes' trees every substep, and the other objects then, tested directly. Only the
// broadphase's tree of moving objects is searched for what came near since. A ray that leaves the
// gathered box is cast the ordinary way. Private to the physics module.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

namespace engine {

class WheelGroundCache {
 public:
  // A kinematic body sent farther than `travel` in this step, with its centre's way.
  struct Sent {
    const btCollisionObject* object;
    btVector3 from, to;
  };
  // Drops what was gathered; the next Prepare gathers anew.
  void Reset() { ready_ = false; }
  bool ready() const { return ready_; }
  // Gathers what overlaps lo..hi (world), leaving out triggers and the skipped objects, and every
  // body that can reach the box within the step: no point of a body moves farther than `travel`
  // in one step, except for the `sent` bodies. Then the broadphase need not be searched for what
  // came near since.
  // The static meshes' triangles are gathered over meshLo..meshHi (around lo..hi) when `meshes`
  // is set, and otherwise kept from the last gather.
  void Gather(btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
              const btCollisionObject* const* skip, int skipCount, btScalar travel,
              const std::vector<Sent>& sent, bool meshes, const btVector3& meshLo, const btVector3& meshHi);
  // Gathers for the `count` wheels of one body at once, each given its box (SetBox): one query
  // and one walk of each mesh's tree over the union of the boxes into `all`, then each wheel
  // keeps the triangles that reach its own box.
  // `all` is the group's own cache from step to step: the meshes' triangles gathered for an earlier
  // step, with room around the boxes, are kept while the boxes stay inside what was gathered, the
  // meshes have not moved and no static object came or went (`looseVersion`).
  static void GatherGroup(btCollisionWorld& world, WheelGroundCache* wheels, int count,
                          const btCollisionObject* const* skip, int skipCount, btScalar travel,
                          const std::vector<Sent>& sent, std::uint64_t looseVersion, WheelGroundCache& all);
  void SetBox(const btVector3& lo, const btVector3& hi) {
    lo_ = lo;
    hi_ = hi;
  }
  // The segment lies inside the gathered box.
  bool Covers(const btVector3& from, const btVector3& to) const;
  // Every body that can reach the box during the step is held: nothing else can be hit.
  bool complete() const { return complete_; }
  // The object is tested from here (the broadphase cast leaves it out).
  bool Holds(const btCollisionObject* object) const;
  // Tests the segment against the held objects and triangles, reporting hits to `result` as
  // Bullet does.
  void Cast(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result) const;

 private:
  struct Triangle {
    btVector3 v[3];    // mesh local space
    btVector3 lo, hi;  // its bounds, padded by more than Bullet's edge tolerance
    int part, index;
  };
  struct Mesh {
    const btCollisionObject* object;
    int first, count;     // into triangles_
    btTransform pose;     // the mesh's pose when gathered
    btTransform toLocal;  // its inverse: world to the mesh's space, while the mesh stays put
  };

  // Keeps the triangles of `all` whose bounds reach this cache's box, by their place in `all`
  // (which stays as it is for the step).
  void TakeFrom(const WheelGroundCache& all);

  btVector3 lo_, hi_;
  std::vector<Mesh> meshes_;
  std::vector<Triangle> triangles_;
  // Taken from a group's cache: the meshes' ranges index `picks_`, which index its triangles.
  const WheelGroundCache* source_ = nullptr;
  std::vector<int> picks_;
  std::vector<btCollisionObject*> others_;  // not static meshes: may move, tested whole
  bool ready_ = false;
  bool complete_ = false;
  // What the meshes' triangles were gathered for, in a group's cache.
  bool meshesGathered_ = false;
  btVector3 meshLo_, meshHi_;
  std::uint64_t looseVersion_ = 0;
};

}  // namespace engine

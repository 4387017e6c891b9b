#pragma once
// What lies near one wheel's ground ray, gathered once per physics step: the static triangle
// meshes' triangles, tested with the same arithmetic as Bullet's own mesh ray test instead of
// walking the meshes' trees every substep, and the other objects then, tested directly. Only the
// broadphase's tree of moving objects is searched for what came near since. A ray that leaves the
// gathered box is cast the ordinary way. Private to the physics module.
#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine {

class WheelGroundCache {
 public:
  // Drops what was gathered; the next Prepare gathers anew.
  void Reset() { ready_ = false; }
  bool ready() const { return ready_; }
  // Gathers what overlaps lo..hi (world), leaving out triggers and the skipped objects.
  void Gather(btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
              const btCollisionObject* const* skip, int skipCount);
  // Gathers for the `count` wheels of one body at once, each given its box (SetBox): one query
  // and one walk of each mesh's tree over the union of the boxes into `all`, then each wheel
  // keeps the triangles that reach its own box.
  static void GatherGroup(btCollisionWorld& world, WheelGroundCache* wheels, int count,
                          const btCollisionObject* const* skip, int skipCount, WheelGroundCache& all);
  void SetBox(const btVector3& lo, const btVector3& hi) {
    lo_ = lo;
    hi_ = hi;
  }
  // The segment lies inside the gathered box.
  bool Covers(const btVector3& from, const btVector3& to) const;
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
    int first, count;  // into triangles_
  };

  // Keeps the triangles of `all` whose bounds reach this cache's box.
  void TakeFrom(const WheelGroundCache& all);

  btVector3 lo_, hi_;
  std::vector<Mesh> meshes_;
  std::vector<Triangle> triangles_;
  std::vector<btCollisionObject*> others_;  // not static meshes: may move, tested whole
  bool ready_ = false;
};

}  // namespace engine

#pragma once
// The static triangle meshes near one wheel's ground ray, gathered once per physics step: each
// substep's ray is tested against those few triangles instead of walking the meshes' trees, with
// the same arithmetic as Bullet's own mesh ray test, so the hits are the same. A ray that leaves
// the gathered box is cast the ordinary way. Private to the physics module.
#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine {

class WheelGroundCache {
 public:
  // Drops what was gathered; the next Prepare gathers anew.
  void Reset() { ready_ = false; }
  bool ready() const { return ready_; }
  // Gathers the triangles of the static meshes overlapping lo..hi (world), leaving out triggers
  // and the skipped objects.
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
  // The object's triangles near the ray are held here (the broadphase cast leaves it out).
  bool Holds(const btCollisionObject* object) const;
  // Tests the segment against the held triangles, reporting hits to `result` as Bullet does.
  void Cast(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result) const;

 private:
  struct Triangle {
    btVector3 v[3];  // mesh local space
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
  bool ready_ = false;
};

}  // namespace engine

#include "engine/physics/detail/wheel_ground_cache.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "engine/physics/detail/bullet_world.h"

namespace engine {

namespace {

// Bodies up to this size are found by the search for what can reach a wheel during a step.
constexpr btScalar kMaxBodyRadius = 10;  // m
// The meshes' triangles are gathered this far around a group's boxes, so they serve a few steps.
constexpr btScalar kMeshRoom = 2.0f;  // m
// Room kept for the bodies near a wheel and for the road triangles a wheel and a whole group
// gather, so a steady frame does not grow the lists.
constexpr std::size_t kTypicalOthers = 16;
constexpr std::size_t kTypicalWheelTriangles = 64;
constexpr std::size_t kTypicalGroupTriangles = 256;
constexpr std::size_t kTypicalMeshes = 8;

// Only loose static triangle meshes: they cannot move during a step.
bool IsStaticMesh(const btCollisionObject* o) {
  if (btRigidBody::upcast(o) || o->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
    return false;
  const PhysicsObjectInfo* info = InfoOf(o);
  return info && info->collider && !info->body && !info->trigger;
}

// The AABB of the world box lo..hi in the space `toLocal` maps into: the centre moved, the half
// extents through the rotation's absolute values (the same box as its eight corners give, without
// moving them one by one).
void LocalBox(const btTransform& toLocal, const btVector3& lo, const btVector3& hi, btVector3& outLo,
              btVector3& outHi) {
  const btVector3 centre = toLocal((lo + hi) * btScalar(0.5));
  const btVector3 half = (hi - lo) * btScalar(0.5);
  const btMatrix3x3 turn = toLocal.getBasis().absolute();
  const btVector3 extent(turn[0].dot(half), turn[1].dot(half), turn[2].dot(half));
  outLo = centre - extent;
  outHi = centre + extent;
}

bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
  return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() && hi.x() <= outerHi.x() &&
         hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
         a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

bool Overlap(const btVector3& alo, const btVector3& ahi, const btVector3& blo, const btVector3& bhi) {
  return alo.x() <= bhi.x() && alo.y() <= bhi.y() && alo.z() <= bhi.z() && ahi.x() >= blo.x() &&
         ahi.y() >= blo.y() && ahi.z() >= blo.z();
}

}  // namespace

void WheelGroundCache::GatherGroup(btCollisionWorld& world, WheelGroundCache* wheels, int count,
                                   const btCollisionObject* const* skip, int skipCount, btScalar travel,
                                   const std::vector<Sent>& sent, std::uint64_t looseVersion,
                                   WheelGroundCache& all) {
  if (count <= 0) return;
  btVector3 lo = wheels[0].lo_, hi = wheels[0].hi_;
  for (int i = 1; i < count; ++i) {
    lo.setMin(wheels[i].lo_);
    hi.setMax(wheels[i].hi_);
  }
  bool keep =
      all.meshesGathered_ && all.looseVersion_ == looseVersion && Inside(lo, hi, all.meshLo_, all.meshHi_);
  for (std::size_t m = 0; keep && m < all.meshes_.size(); ++m)
    keep = SamePose(all.meshes_[m].pose, all.meshes_[m].object->getWorldTransform());
  const btVector3 room(kMeshRoom, kMeshRoom, kMeshRoom);
  all.Gather(world, lo, hi, skip, skipCount, travel, sent, !keep, lo - room, hi + room);
  all.looseVersion_ = looseVersion;
  for (int i = 0; i < count; ++i) wheels[i].TakeFrom(all);
}

void WheelGroundCache::TakeFrom(const WheelGroundCache& all) {
  meshes_.clear();
  picks_.clear();
  source_ = &all;
  if (picks_.capacity() < kTypicalWheelTriangles) picks_.reserve(kTypicalWheelTriangles);
  if (meshes_.capacity() < kTypicalMeshes) meshes_.reserve(kTypicalMeshes);
  if (others_.capacity() < kTypicalOthers) others_.reserve(kTypicalOthers);
  others_.assign(all.others_.begin(), all.others_.end());
  ready_ = true;
  complete_ = all.complete_;
  // A little slack, so rounding in the change of space never drops a triangle at the box's edge.
  const btVector3 slack(1e-3f, 1e-3f, 1e-3f);
  for (const Mesh& m : all.meshes_) {
    btVector3 lo, hi;
    LocalBox(m.toLocal, lo_, hi_, lo, hi);
    lo -= slack;
    hi += slack;
    const int first = static_cast<int>(picks_.size());
    for (int i = m.first; i < m.first + m.count; ++i) {
      const Triangle& t = all.triangles_[i];
      if (Overlap(t.lo, t.hi, lo, hi)) picks_.push_back(i);
    }
    meshes_.push_back({m.object, first, static_cast<int>(picks_.size()) - first, m.pose, m.toLocal});
  }
}

void WheelGroundCache::Gather(btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
                              const btCollisionObject* const* skip, int skipCount, btScalar travel,
                              const std::vector<Sent>& sent, bool meshes, const btVector3& meshLo,
                              const btVector3& meshHi) {
  lo_ = lo;
  hi_ = hi;
  others_.clear();
  if (others_.capacity() < kTypicalOthers) others_.reserve(kTypicalOthers);
  ready_ = true;
  complete_ = true;

  struct Collector : btTriangleCallback {
    std::vector<Triangle>* out = nullptr;
    void processTriangle(btVector3* t, int part, int index) override {
      btVector3 lo = t[0], hi = t[0];
      lo.setMin(t[1]);
      lo.setMin(t[2]);
      hi.setMax(t[1]);
      hi.setMax(t[2]);
      const btScalar pad = btScalar(1e-3) * (hi - lo).length() + btScalar(1e-3);
      const btVector3 grow(pad, pad, pad);
      out->push_back({{t[0], t[1], t[2]}, lo - grow, hi + grow, part, index});
    }
  };
  struct Meshes : btBroadphaseAabbCallback {
    WheelGroundCache* cache = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!IsStaticMesh(o)) return true;
      // The box in the mesh's own space.
      btVector3 lo, hi;
      const btTransform toLocal = o->getWorldTransform().inverse();
      LocalBox(toLocal, cache->meshLo_, cache->meshHi_, lo, hi);
      Collector collect;
      collect.out = &cache->triangles_;
      const int first = static_cast<int>(cache->triangles_.size());
      static_cast<const btConcaveShape*>(o->getCollisionShape())->processAllTriangles(&collect, lo, hi);
      cache->meshes_.push_back(
          {o, first, static_cast<int>(cache->triangles_.size()) - first, o->getWorldTransform(), toLocal});
      return true;
    }
  };
  source_ = nullptr;
  if (meshes) {
    meshes_.clear();
    triangles_.clear();
    if (triangles_.capacity() < kTypicalGroupTriangles) triangles_.reserve(kTypicalGroupTriangles);
    if (meshes_.capacity() < kTypicalMeshes) meshes_.reserve(kTypicalMeshes);
    meshLo_ = meshLo;
    meshHi_ = meshHi;
    meshesGathered_ = true;
    Meshes gather;
    gather.cache = this;
    world.getBroadphase()->aabbTest(meshLo, meshHi, gather);
  }
  // A broadphase query that leaves out the skipped objects.
  struct Query : btBroadphaseAabbCallback {
    WheelGroundCache* cache = nullptr;
    const btCollisionObject* const* skip = nullptr;
    int skipCount = 0;
    bool Skips(const btCollisionObject* o) const {
      for (int i = 0; i < skipCount; ++i)
        if (skip[i] == o) return true;
      return false;
    }
  };
  struct Overlaps : Query {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (Skips(o) || IsStaticMesh(o)) return true;  // meshes are gathered above
      const PhysicsObjectInfo* info = InfoOf(o);
      if (info && !info->trigger) cache->others_.push_back(const_cast<btCollisionObject*>(o));
      return true;
    }
  } overlaps;
  overlaps.cache = this;
  overlaps.skip = skip;
  overlaps.skipCount = skipCount;
  world.getBroadphase()->aabbTest(lo, hi, overlaps);

  // Bodies farther away that can still come near: every point of a body stays within its
  // radius about its centre of mass, and the centre moves at most `travel`.
  struct Reaching : Query {
    btScalar travel = 0;
    const std::vector<Sent>* sent = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      const btRigidBody* body = btRigidBody::upcast(o);
      if (!body || Skipped(o)) return true;
      for (const Sent& s : *sent)
        if (s.object == o) return true;  // looked at along its way below
      const btScalar radius = Radius(proxy, body->getCenterOfMassPosition());
      if (radius > kMaxBodyRadius) {
        cache->complete_ = false;  // too big for the search box: search the broadphase as before
        return true;
      }
      const btVector3 centre = body->getCenterOfMassPosition();
      const btScalar r = radius + travel;
      btVector3 nearest = centre;
      nearest.setMax(cache->lo_);
      nearest.setMin(cache->hi_);
      if ((nearest - centre).length2() <= r * r) cache->others_.push_back(o);
      return true;
    }
    bool Skipped(const btCollisionObject* o) const {
      const PhysicsObjectInfo* info = InfoOf(o);
      if (!info || info->trigger || Skips(o)) return true;
      for (const btCollisionObject* held : cache->others_)
        if (held == o) return true;
      return false;
    }
    // Every point of the body lies within this of its centre of mass.
    static btScalar Radius(const btBroadphaseProxy* proxy, const btVector3& centre) {
      btScalar radius = 0;
      for (int c = 0; c < 8; ++c) {
        const btVector3 corner(c & 1 ? proxy->m_aabbMax.x() : proxy->m_aabbMin.x(),
                               c & 2 ? proxy->m_aabbMax.y() : proxy->m_aabbMin.y(),
                               c & 4 ? proxy->m_aabbMax.z() : proxy->m_aabbMin.z());
        radius = std::max(radius, (corner - centre).length());
      }
      return radius;
    }
  } reaching;
  reaching.cache = this;
  reaching.skip = skip;
  reaching.skipCount = skipCount;
  reaching.travel = travel;
  reaching.sent = &sent;
  const btScalar wide = travel + kMaxBodyRadius;
  const btVector3 grow(wide, wide, wide);
  world.getBroadphase()->aabbTest(lo - grow, hi + grow, reaching);
  // A kinematic body sent far: held when the box around its whole way reaches this box.
  for (const Sent& s : sent) {
    const btBroadphaseProxy* proxy = s.object->getBroadphaseHandle();
    if (!proxy || reaching.Skipped(s.object)) continue;
    const btScalar r = Reaching::Radius(proxy, s.from);
    btVector3 wayLo = s.from, wayHi = s.from;
    wayLo.setMin(s.to);
    wayHi.setMax(s.to);
    const btVector3 pad(r, r, r);
    if (Overlap(wayLo - pad, wayHi + pad, lo_, hi_))
      others_.push_back(const_cast<btCollisionObject*>(s.object));
  }
}

bool WheelGroundCache::Covers(const btVector3& from, const btVector3& to) const {
  if (!ready_) return false;
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  return lo.x() >= lo_.x() && lo.y() >= lo_.y() && lo.z() >= lo_.z() && hi.x() <= hi_.x() &&
         hi.y() <= hi_.y() && hi.z() <= hi_.z();
}

bool WheelGroundCache::Holds(const btCollisionObject* object) const {
  for (const Mesh& m : meshes_)
    if (m.object == object) return true;
  for (const btCollisionObject* o : others_)
    if (o == object) return true;
  return false;
}

void WheelGroundCache::Cast(const btVector3& from, const btVector3& to,
                            btCollisionWorld::RayResultCallback& result) const {
  // As btCollisionWorld::rayTestSingle does for a triangle mesh: the ray in the mesh's space,
  // hits reported with the normal in world space.
  struct Bridge : btTriangleRaycastCallback {
    Bridge(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r,
           const btCollisionObject* o)
        : btTriangleRaycastCallback(f, t, r.m_flags), result(r), object(o) {}
    btCollisionWorld::RayResultCallback& result;
    const btCollisionObject* object;
    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part, int index) override {
      btCollisionWorld::LocalShapeInfo shape;
      shape.m_shapePart = part;
      shape.m_triangleIndex = index;
      btVector3 normalWorld = object->getWorldTransform().getBasis() * normalLocal;
      btCollisionWorld::LocalRayResult ray(object, &shape, normalWorld, fraction);
      return result.addSingleResult(ray, true);
    }
  };
  btTransform fromPose = btTransform::getIdentity(), toPose = btTransform::getIdentity();
  fromPose.setOrigin(from);
  toPose.setOrigin(to);
  for (btCollisionObject* o : others_) {
    if (result.m_closestHitFraction == btScalar(0)) return;
    btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), o->getWorldTransform(),
                                    result);
  }
  for (const Mesh& m : meshes_) {
    if (m.count == 0 || result.m_closestHitFraction == btScalar(0)) continue;
    const btTransform& toLocal = m.toLocal;  // a gathered mesh has not moved within the step
    Bridge bridge(toLocal * from, toLocal * to, result, m.object);
    bridge.m_hitFraction = result.m_closestHitFraction;
    // A triangle whose bounds miss the ray's cannot be hit.
    btVector3 lo = bridge.m_from, hi = bridge.m_from;
    lo.setMin(bridge.m_to);
    hi.setMax(bridge.m_to);
    for (int i = m.first; i < m.first + m.count; ++i) {
      const Triangle& t = source_ ? source_->triangles_[picks_[i]] : triangles_[i];
      if (!Overlap(t.lo, t.hi, lo, hi)) continue;
      btVector3 v[3] = {t.v[0], t.v[1], t.v[2]};
      bridge.processTriangle(v, t.part, t.index);
    }
  }
}

}  // namespace engine

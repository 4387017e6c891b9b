/*
 * Runs one Bullet world: it steps the simulation, decides which object pairs may meet and answers
 * ray queries. Objects carry a PhysicsObjectInfo in their user pointer, and the pair filter, the
 * ray callback and the reinsertion code work from that record. A pair passes the broadphase filter
 * first, by body, layer and motion, and then the dispatcher's sleep test. Rays go either through
 * the whole world or, when a usable cache of nearby geometry is given, through that cache plus the
 * broadphase's tree of moving objects. Contact callback and sleep time are Bullet globals, so a
 * step swaps them in and puts them back before it returns.
 */
#include "engine/physics/detail/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/wheel_ground_cache.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// A body below its sleeping speeds this long goes to sleep. Bullet's own 2 s kept every prop a
// level places simulated, resting on its triangles, for the first two seconds of each run.
constexpr btScalar kSleepAfter = 0.5f;  // s

// Shared edges of a triangle mesh report the neighbour's normal otherwise, which makes wheels and
// boxes hop at every seam.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                  const btCollisionObjectWrapper* w1, int part1, int index1) {
  // The wrapper with the triangle has to come first in the adjusting call, so the second branch
  // swaps objects, part and index together.
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
  else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
  return true;
}

// Keeps the nearest accepted hit and the collider behind it. Layers are tested per hit, not per
// object, because the colliders of one compound body can lie on different layers.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  std::uint32_t mask = 0;
  const btCollisionObject* const* skip = nullptr;
  int skipCount = 0;
  const WheelGroundCache* near = nullptr;
  Collider* collider = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    for (int i = 0; i < skipCount; ++i)
      if (skip[i] == obj) return false;
    // Objects held by the cache are tested through its own Cast, so testing them here as well
    // would do the work twice.
    if (near && near->Holds(obj)) return false;
    auto* info = InfoOf(obj);
    return info && !info->trigger;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* info = InfoOf(r.m_collisionObject);
    // Returning the unchanged fraction drops this hit without shortening the ray, so something
    // farther along can still be found.
    if (!info) return m_closestHitFraction;
    // For a convex child of a compound, Bullet puts the child's index in m_triangleIndex. A loose
    // object ignores the number, since ChildCollider returns its one collider first.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ChildCollider(*info, child);
    // The & 31 keeps the shift within the mask's 32 bits: layer 3 tests bit 3, and a layer of 35
    // would test bit 3 too.
    if (!c || c->isTrigger || !((mask >> (c->gameObject().layer() & 31)) & 1u)) return m_closestHitFraction;
    collider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

}  // namespace

PhysicsObjectInfo* InfoOf(const btCollisionObject* o) {
  return o ? static_cast<PhysicsObjectInfo*>(o->getUserPointer()) : nullptr;
}

int LayerOf(const PhysicsObjectInfo& info) {
  if (info.collider) return info.collider->gameObject().layer();
  if (info.body) return info.body->gameObject().layer();
  return 0;
}

// An index out of range is settled only when there is no choice: -1 on a body with one collider
// gives that collider, on a body with three it gives null. Callers must handle null.
Collider* ChildCollider(const PhysicsObjectInfo& info, int childIndex) {
  if (info.collider) return info.collider;
  if (!info.body) return nullptr;
  const auto& kids = info.body->compoundColliders();
  if (childIndex < 0 || childIndex >= static_cast<int>(kids.size()))
    return kids.size() == 1 ? kids[0] : nullptr;
  return kids[childIndex];
}

btTransform Translation(const math::Vector3& v) {
  return btTransform(btQuaternion::getIdentity(), bt::ToBt(v));
}

bool BulletWorld::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  auto* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  // Objects that share a body never pair, so a body's own parts do not collide with or trigger
  // each other.
  if (a->body && a->body == b->body) return false;
  // A body without colliders keeps a placeholder shape that touches nothing.
  if ((!a->collider && a->body && a->body->compoundColliders().empty()) ||
      (!b->collider && b->body && b->body->compoundColliders().empty()))
    return false;
  if (!physics->LayersCollide(LayerOf(*a), LayerOf(*b))) return false;
  if (a->dynamic || b->dynamic) return true;
  // Neither moves by simulation: only a trigger against a kinematic body counts.
  return (a->trigger || b->trigger) && (a->body || b->body) &&
         !(a->trigger && b->trigger && !a->body && !b->body);
}

void BulletWorld::Drawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
  physics->AddDebugLine(bt::FromBt(from), bt::FromBt(to),
                        math::Color(static_cast<float>(color.x()), static_cast<float>(color.y()),
                                    static_cast<float>(color.z())));
}

void BulletWorld::Drawer::drawContactPoint(const btVector3& p, const btVector3& n, btScalar, int,
                                           const btVector3&) {
  physics->AddDebugLine(bt::FromBt(p), bt::FromBt(p + n * 0.3f), math::Color::red());
}

void BulletWorld::Drawer::reportErrorWarning(const char* text) { Log::Warn("physics: {}", text); }

BulletWorld::BulletWorld(Physics& physics) {
  filter_.physics = &physics;
  drawer_.physics = &physics;
  world_.getPairCache()->setOverlapFilterCallback(&filter_);
  dispatcher_.setNearCallback(&ContactClearance::NearCallback);
  world_.setDebugDrawer(&drawer_);
  // Bullet then refreshes only the bounds of active objects while stepping. A sleeping object that
  // is moved by hand needs its bounds updated explicitly.
  world_.setForceUpdateAllAabbs(false);
  world_.getSolverInfo().m_numIterations = 12;
  // Split impulse pushes overlapping bodies apart without adding that push to their velocity.
  world_.getSolverInfo().m_splitImpulse = 1;
}

void BulletWorld::Step(float h) {
  // Bullet's contact callback is one global: ours is in place only while this world steps, and so
  // is the time a body rests before it sleeps.
  ContactAddedCallback previous = gContactAddedCallback;
  const btScalar previousSleep = gDeactivationTime;
  gContactAddedCallback = ContactAdded;
  gDeactivationTime = kSleepAfter;
  ContactClearance::Use(filter_.physics->skipClearContacts ? &clearance_ : nullptr);
  // With 0 substeps Bullet advances by exactly h in one step, without saving up time or
  // interpolating; dividing the frame is left to the caller.
  world_.stepSimulation(h, 0);
  ContactClearance::Use(nullptr);
  gContactAddedCallback = previous;
  gDeactivationTime = previousSleep;
}

BulletWorld::~BulletWorld() = default;

// Returns false and leaves hit untouched when nothing acceptable is struck. The same callback
// serves both parts of a cached query, so the nearest hit wins whichever part finds it.
bool BulletWorld::Cast(const math::Vector3& origin, const math::Vector3& direction, float maxDistance,
                       std::uint32_t layerMask, RaycastHit& hit, const btCollisionObject* const* skip,
                       int skipCount, const WheelGroundCache* near) {
  math::Vector3 dir = direction.normalized();
  // Written as !(maxDistance > 0) so that NaN is refused along with zero and negative lengths.
  if (dir.sqrMagnitude() == 0 || !(maxDistance > 0) || !bt::Finite(bt::ToBt(origin))) return false;
  // The cap turns an infinite distance into a finite end point. The hit distance is scaled by this
  // same length: fraction 0.25 of a 40 unit ray gives 10.
  float len = std::min(maxDistance, 1e5f);
  btVector3 from = bt::ToBt(origin), to = bt::ToBt(origin + dir * len);
  RayCallback cb(from, to);
  cb.mask = layerMask;
  cb.skip = skip;
  cb.skipCount = skipCount;
  cb.near = near && near->Covers(from, to) ? near : nullptr;
  if (cb.near) {
    // What was near at the step's start is in `near`; anything else that can reach the ray has
    // moved since, so it is in the broadphase's tree of moving objects (Bullet moves an object
    // back there as soon as its bounds change).
    struct Leaves : btDbvt::ICollide {
      RayCallback* cb;
      btTransform fromPose, toPose;
      void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        // At fraction 0 the hit lies at the ray's start and nothing can be nearer, so the
        // remaining leaves are passed over.
        if (cb->m_closestHitFraction == btScalar(0) || !cb->needsCollision(proxy)) return;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), o->getWorldTransform(),
                                        *cb);
      }
    } leaves;
    leaves.cb = &cb;
    leaves.fromPose = leaves.toPose = btTransform::getIdentity();
    leaves.fromPose.setOrigin(from);
    leaves.toPose.setOrigin(to);
    if (!cb.near->complete()) btDbvt::rayTest(broadphase_.m_sets[0].m_root, from, to, leaves);
    cb.near->Cast(from, to, cb);
  } else {
    world_.rayTest(from, to, cb);
  }
  if (!cb.hasHit() || !cb.collider) return false;
  hit.point = bt::FromBt(cb.m_hitPointWorld);
  hit.normal = bt::FromBt(cb.m_hitNormalWorld).normalized();
  hit.distance = static_cast<float>(cb.m_closestHitFraction) * len;
  hit.collider = cb.collider;
  hit.rigidbody = cb.collider->attachedRigidbody();
  return true;
}

bool BulletWorld::Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  auto awake = [](const btCollisionObject* o) {
    return o->isActive() || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
  };
  // Two sleeping objects are skipped unless one has no contact response: a sleeping body against a
  // sleeping trigger goes on, against a sleeping solid object it stops here.
  if (!awake(a) && !awake(b)) return false;
  return a->checkCollideWith(b) && b->checkCollideWith(a);
}

void BulletWorld::KeepStanding(btCollisionObject* obj) {
  btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
  if (!proxy) return;
  if (obj->getActivationState() != ISLAND_SLEEPING) obj->setActivationState(ISLAND_SLEEPING);
  // Copies, because setAabb writes to the same proxy these bounds are read from.
  const btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
  world_.getBroadphase()->setAabb(proxy, lo, hi, &dispatcher_);
}

void BulletWorld::Reinsert(btCollisionObject* obj) {
  // An object without a proxy is not in the broadphase, and going on would add it to the world.
  if (!obj->getBroadphaseHandle()) return;
  auto* info = InfoOf(obj);
  if (auto* body = btRigidBody::upcast(obj)) {
    world_.removeRigidBody(body);
    // The groups are given explicitly because Bullet's short form puts static and kinematic bodies
    // in a group that skips its own kind; here the choice is left to Filter.
    world_.addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // A kinematic body is kept from ever sleeping, while others are woken so that they respond to
    // their newly found pairs.
    if (body->isKinematicObject())
      body->forceActivationState(DISABLE_DEACTIVATION);
    else
      body->activate(true);
  } else {
    world_.removeCollisionObject(obj);
    world_.addCollisionObject(obj, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (info && !info->trigger) obj->setActivationState(ISLAND_SLEEPING);
    world_.updateSingleAabb(obj);
  }
}

}  // namespace engine

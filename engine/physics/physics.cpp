#include "engine/physics/physics.h"

#include <chrono>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

namespace {

// Manifold points closer than this count as touching; a resting contact hovers around zero.
constexpr float kTouchDistance = 0.02f;

PhysicsObjectInfo* InfoOf(const btCollisionObject* o) {
  return o ? static_cast<PhysicsObjectInfo*>(o->getUserPointer()) : nullptr;
}

int LayerOf(const PhysicsObjectInfo& info) {
  if (info.collider) return info.collider->gameObject().layer();
  if (info.body) return info.body->gameObject().layer();
  return 0;
}

// Shared edges of a triangle mesh report the neighbour's normal otherwise, which makes wheels and
// boxes hop at every seam.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                  const btCollisionObjectWrapper* w1, int part1, int index1) {
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
  else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
  return true;
}

// Equal, counting NaN as equal to NaN so a bad value does not look like a change every step.
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

btTransform Translation(const math::Vector3& v) {
  return btTransform(btQuaternion::getIdentity(), bt::ToBt(v));
}

btTransform ObjectPose(const Transform& t) { return bt::Pose(t.position(), t.rotation()); }

Collider* ChildCollider(const PhysicsObjectInfo& info, int childIndex) {
  if (info.collider) return info.collider;
  if (!info.body) return nullptr;
  const auto& kids = info.body->compoundColliders();
  if (childIndex < 0 || childIndex >= static_cast<int>(kids.size()))
    return kids.size() == 1 ? kids[0] : nullptr;
  return kids[childIndex];
}

}  // namespace

// --------------------------------------------------------------------------------------- Impl

struct Physics::Impl {
  struct Filter : btOverlapFilterCallback {
    Physics* physics = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      auto* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
      auto* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
      if (!a || !b) return false;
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
  };

  struct Drawer : btIDebugDraw {
    Physics* physics = nullptr;
    int mode = DBG_DrawWireframe | DBG_DrawContactPoints;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
      physics->AddDebugLine(bt::FromBt(from), bt::FromBt(to),
                            math::Color(static_cast<float>(color.x()), static_cast<float>(color.y()),
                                        static_cast<float>(color.z())));
    }
    void drawContactPoint(const btVector3& p, const btVector3& n, btScalar, int, const btVector3&) override {
      physics->AddDebugLine(bt::FromBt(p), bt::FromBt(p + n * 0.3f), math::Color::red());
    }
    void reportErrorWarning(const char* text) override { Log::Warn("physics: {}", text); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int m) override { mode = m; }
    int getDebugMode() const override { return mode; }
  };

  // One touching collider pair seen in a substep; grouped by pair after the step.
  struct RawContact {
    std::uint64_t idA, idB;
    Collider* a;
    Collider* b;
    int substep;
    bool trigger;
    math::Vector3 point, normal;  // normal points from b toward a
    float separation;
    math::Vector3 relativeVelocity;  // a minus b, before the substep
  };

  struct Event {
    enum Kind { Enter, Stay, Exit } kind;
    bool trigger;
    Ref<Collider> a, b;
    math::Vector3 relativeVelocity;
    int firstContact, contactCount;
  };

  // Declared before the world so they outlive it.
  Filter filter;
  Drawer drawer;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<RawContact> raw;
  std::vector<ContactPoint> contacts;  // grouped contacts of this step's events
  std::vector<Event> events;
  // Pairs touching after the last step, sorted by (idA, idB).
  struct Pair {
    std::uint64_t idA, idB;
    bool trigger;
    Ref<Collider> a, b;
  };
  std::vector<Pair> pairs, nextPairs;
  Collision scratch;
  std::vector<Ref<Component>> targets;
  int substepIndex = 0;

  struct WheelGroup {
    Rigidbody* body;
    int first, count;
    const btCollisionObject* skip[8];
    int skipCount;
  };
  std::vector<WheelCollider*> sortedWheels;
  std::vector<WheelGroup> wheelGroups;
};

Physics::Physics(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
  for (auto& m : collisionMask_) m = 0xFFFFFFFFu;
  impl_->filter.physics = this;
  impl_->drawer.physics = this;
  auto& w = impl_->world;
  w.setGravity(bt::ToBt(gravity_));
  w.getPairCache()->setOverlapFilterCallback(&impl_->filter);
  w.setDebugDrawer(&impl_->drawer);
  w.setForceUpdateAllAabbs(false);
  w.getSolverInfo().m_numIterations = 12;
  w.getSolverInfo().m_splitImpulse = 1;
  gContactAddedCallback = ContactAdded;
}

Physics::~Physics() {
  for (Joint* j : std::vector<Joint*>(joints_)) RemoveJoint(j);
  for (Collider* c : std::vector<Collider*>(colliders_)) RemoveCollider(c);
  for (Rigidbody* rb : std::vector<Rigidbody*>(bodies_)) RemoveBody(rb);
  for (WheelCollider* w : std::vector<WheelCollider*>(wheels_)) RemoveWheel(w);
}

btDiscreteDynamicsWorld& Physics::dynamicsWorld() { return impl_->world; }

// ---------------------------------------------------------------------- statics

bool Physics::Raycast(const math::Vector3& origin, const math::Vector3& direction, float maxDistance,
                      std::uint32_t layerMask, RaycastHit& hit) {
  Physics& p = World::Current().Get<Physics>();
  p.Flush();
  return p.Cast(origin, direction, maxDistance, layerMask, hit);
}
bool Physics::Raycast(const math::Vector3& origin, const math::Vector3& direction, RaycastHit& hit,
                      float maxDistance, std::uint32_t layerMask) {
  return Raycast(origin, direction, maxDistance, layerMask, hit);
}
math::Vector3 Physics::gravity() { return World::Current().Get<Physics>().gravity_; }
void Physics::SetGravity(const math::Vector3& g) { World::Current().Get<Physics>().SetGravityVector(g); }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  World::Current().Get<Physics>().SetIgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  return World::Current().Get<Physics>().IgnoresLayerCollision(a, b);
}
const std::vector<DebugLine>& Physics::DebugLines() { return World::Current().Get<Physics>().debugLines_; }
void Physics::SetDebugDrawEnabled(bool enabled) { World::Current().Get<Physics>().debugDraw_ = enabled; }
bool Physics::debugDrawEnabled() { return World::Current().Get<Physics>().debugDraw_; }

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

void Physics::SetGravityVector(const math::Vector3& g) {
  gravity_ = g;
  impl_->world.setGravity(bt::ToBt(g));
  for (Rigidbody* rb : bodies_)
    if (rb->body_ && !rb->useGravity) rb->body_->setGravity(btVector3(0, 0, 0));
}

void Physics::SetIgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Log::Error("IgnoreLayerCollision: layers must be 0..31 (got {}, {})", a, b);
    return;
  }
  auto set = [&](int x, int y) {
    if (ignore)
      collisionMask_[x] &= ~(1u << y);
    else
      collisionMask_[x] |= 1u << y;
  };
  set(a, b);
  set(b, a);
  // Existing pairs between those layers must be filtered again.
  for (Rigidbody* rb : bodies_)
    if (rb->body_ && rb->body_->isInWorld()) Reinsert(rb->body_.get());
  for (Collider* c : colliders_)
    if (c->object_) Reinsert(c->object_.get());
}

// Takes an object out of the broadphase and puts it back, so every pair it is in is found and
// filtered anew.
void Physics::Reinsert(btCollisionObject* obj) {
  if (!obj->getBroadphaseHandle()) return;
  auto* info = InfoOf(obj);
  if (auto* body = btRigidBody::upcast(obj)) {
    impl_->world.removeRigidBody(body);
    impl_->world.addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (body->isKinematicObject())
      body->forceActivationState(DISABLE_DEACTIVATION);
    else
      body->activate(true);
  } else {
    impl_->world.removeCollisionObject(obj);
    impl_->world.addCollisionObject(obj, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (info && !info->trigger) obj->setActivationState(ISLAND_SLEEPING);
    impl_->world.updateSingleAabb(obj);
  }
}

bool Physics::IgnoresLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return !LayersCollide(a, b);
}

void Physics::AddDebugLine(const math::Vector3& from, const math::Vector3& to, const math::Color& color) {
  if (debugDraw_) debugLines_.push_back({from, to, color});
}

// ---------------------------------------------------------------------- rays

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  std::uint32_t mask = 0;
  const btCollisionObject* const* skip = nullptr;
  int skipCount = 0;
  Collider* collider = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    for (int i = 0; i < skipCount; ++i)
      if (skip[i] == obj) return false;
    auto* info = InfoOf(obj);
    return info && !info->trigger;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* info = InfoOf(r.m_collisionObject);
    if (!info) return m_closestHitFraction;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ChildCollider(*info, child);
    if (!c || c->isTrigger || !((mask >> (c->gameObject().layer() & 31)) & 1u)) return m_closestHitFraction;
    collider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};
}  // namespace

bool Physics::Cast(const math::Vector3& origin, const math::Vector3& direction, float maxDistance,
                   std::uint32_t layerMask, RaycastHit& hit, const btCollisionObject* const* skip,
                   int skipCount) {
  math::Vector3 dir = direction.normalized();
  if (dir.sqrMagnitude() == 0 || !(maxDistance > 0) || !bt::Finite(bt::ToBt(origin))) return false;
  float len = std::min(maxDistance, 1e5f);
  btVector3 from = bt::ToBt(origin), to = bt::ToBt(origin + dir * len);
  RayCallback cb(from, to);
  cb.mask = layerMask;
  cb.skip = skip;
  cb.skipCount = skipCount;
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider) return false;
  hit.point = bt::FromBt(cb.m_hitPointWorld);
  hit.normal = bt::FromBt(cb.m_hitNormalWorld).normalized();
  hit.distance = static_cast<float>(cb.m_closestHitFraction) * len;
  hit.collider = cb.collider;
  hit.rigidbody = cb.collider->attachedRigidbody();
  return true;
}

// ---------------------------------------------------------------------- registration

void Physics::AddBody(Rigidbody* rb) {
  if (rb->registered_) return;
  rb->registered_ = true;
  rb->dirty_ = true;
  bodies_.push_back(rb);
  dirty_ = true;
}

void Physics::RemoveBody(Rigidbody* rb) {
  if (!rb->registered_) return;
  rb->registered_ = false;
  for (Joint* j : joints_)
    if (j->builtBody_ == rb || j->builtConnected_ == rb) DestroyJoint(j);
  DetachBody(rb);
  for (Collider* c : colliders_)
    if (c->owner_.get() == rb) {
      if (c->object_) DropLoose(c);
      c->owner_.reset();
      c->inCompound_ = false;
    }
  rb->children_.clear();
  rb->body_.reset();
  rb->compound_.reset();
  rb->emptyShape_.reset();
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
  dirty_ = true;
}

void Physics::AddCollider(Collider* c) {
  if (c->registered_) return;
  c->registered_ = true;
  colliders_.push_back(c);
  dirty_ = true;
}

void Physics::RemoveCollider(Collider* c) {
  if (!c->registered_) return;
  c->registered_ = false;
  ForgetCollider(c);
  if (Rigidbody* rb = c->owner_.get(); rb && c->inCompound_) {
    DetachBody(rb);
    rb->dirty_ = true;
  }
  DropLoose(c);
  c->inCompound_ = false;
  c->owner_.reset();
  c->shape_.reset();
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  dirty_ = true;
}

void Physics::AddJoint(Joint* j) {
  if (j->registered_) return;
  j->registered_ = true;
  joints_.push_back(j);
  dirty_ = true;
}

void Physics::RemoveJoint(Joint* j) {
  if (!j->registered_) return;
  j->registered_ = false;
  DestroyJoint(j);
  joints_.erase(std::remove(joints_.begin(), joints_.end(), j), joints_.end());
}

void Physics::AddWheel(WheelCollider* w) {
  if (w->registered_) return;
  w->registered_ = true;
  wheels_.push_back(w);
}

void Physics::RemoveWheel(WheelCollider* w) {
  if (!w->registered_) return;
  w->registered_ = false;
  wheels_.erase(std::remove(wheels_.begin(), wheels_.end(), w), wheels_.end());
}

void Physics::ForgetCollider(const Collider* c) {
  auto& pairs = impl_->pairs;
  std::uint64_t id = c->id();
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                             [&](const Impl::Pair& p) { return p.idA == id || p.idB == id; }),
              pairs.end());
}

// ---------------------------------------------------------------------- building

Rigidbody* Physics::DesiredOwner(Collider* c) const {
  for (const GameObject* g = &c->gameObject(); g; g = g->parentObject())
    if (auto* rb = g->GetComponent<Rigidbody>(); rb && rb->registered_) return rb;
  return nullptr;
}

void Physics::DetachBody(Rigidbody* rb) {
  if (rb->body_ && rb->body_->isInWorld()) impl_->world.removeRigidBody(rb->body_.get());
  if (rb->body_) rb->body_->setCollisionShape(nullptr);
  rb->compound_.reset();
  rb->children_.clear();
  rb->dirty_ = true;
  dirty_ = true;
}

void Physics::DropLoose(Collider* c) {
  if (!c->object_) return;
  if (c->object_->getBroadphaseHandle()) impl_->world.removeCollisionObject(c->object_.get());
  c->object_.reset();
  c->shape_.reset();
}

void Physics::BuildLoose(Collider* c) {
  DropLoose(c);
  math::Vector3 scale = c->transform().lossyScale();
  c->shape_ = c->BuildShape(scale, c->offset_, false);
  c->builtSignature_ = c->ShapeSignature();
  c->builtTrigger_ = c->isTrigger;
  c->builtScale_ = scale;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c->shape_.get());
  obj->setWorldTransform(ObjectPose(c->transform()) * Translation(c->offset_));
  obj->setFriction(0.7f);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (dynamic_cast<MeshCollider*>(c)) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  obj->setCollisionFlags(flags);
  c->info_ = {};
  c->info_.collider = c;
  c->info_.trigger = c->isTrigger;
  c->info_.body = c->isTrigger ? c->owner_.get() : nullptr;
  c->info_.layer = c->gameObject().layer();
  obj->setUserPointer(&c->info_);
  c->object_ = std::move(obj);
  impl_->world.addCollisionObject(c->object_.get(), btBroadphaseProxy::DefaultFilter,
                                  btBroadphaseProxy::AllFilter);
  // Static objects need no per-step bounds refresh; triggers may ride on bodies.
  if (!c->isTrigger) c->object_->setActivationState(ISLAND_SLEEPING);
  impl_->world.updateSingleAabb(c->object_.get());
  c->syncedVersion_ = c->transform().version();
}

void Physics::RebuildBody(Rigidbody* rb) {
  std::vector<Collider*> kids;
  for (Collider* c : colliders_)
    if (c->inCompound_ && c->owner_.get() == rb) kids.push_back(c);
  DetachBody(rb);

  const Transform& t = rb->transform();
  btTransform objPose = ObjectPose(t);
  btTransform inv = objPose.inverse();

  // Child poses relative to the object, and the volume-weighted centre for an automatic centre of mass.
  std::vector<btTransform> rel;
  rel.reserve(kids.size());
  math::Vector3 weighted;
  float volume = 0;
  for (Collider* c : kids) {
    math::Vector3 scale = c->transform().lossyScale();
    c->shape_.reset();
    c->shape_ = c->BuildShape(scale, c->offset_, true);
    c->builtSignature_ = c->ShapeSignature();
    c->builtTrigger_ = c->isTrigger;
    c->builtScale_ = scale;
    btTransform r = inv * ObjectPose(c->transform()) * Translation(c->offset_);
    rel.push_back(r);
    float v = std::max(c->Volume(scale), 1e-6f);
    weighted += bt::FromBt(r.getOrigin()) * v;
    volume += v;
  }
  if (rb->autoCenterOfMass_) rb->centerOfMass_ = volume > 0 ? weighted / volume : math::Vector3::zero();
  math::Vector3 com = rb->centerOfMass_;

  rb->compound_ = std::make_unique<btCompoundShape>(true, static_cast<int>(kids.size()));
  for (std::size_t i = 0; i < kids.size(); ++i)
    rb->compound_->addChildShape(Translation(-com) * rel[i], kids[i]->shape_.get());
  rb->children_ = kids;
  btCollisionShape* shape = rb->compound_.get();
  if (kids.empty()) {
    if (!rb->emptyShape_) rb->emptyShape_ = std::make_unique<btSphereShape>(0.1f);
    shape = rb->emptyShape_.get();
  }

  const bool kinematic = rb->isKinematic_;
  const float m = rb->SafeMass();
  btVector3 inertia(0, 0, 0);
  if (!kids.empty()) {
    rb->compound_->calculateLocalInertia(m, inertia);
  } else {
    shape->calculateLocalInertia(m, inertia);
  }
  btTransform bodyPose = objPose * Translation(com);
  const bool fresh = !rb->body_;
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo ci(kinematic ? 0 : m, nullptr, shape,
                                                kinematic ? btVector3(0, 0, 0) : inertia);
    ci.m_startWorldTransform = bodyPose;
    ci.m_friction = 0.7f;
    ci.m_restitution = 0;
    rb->body_ = std::make_unique<btRigidBody>(ci);
  } else {
    rb->body_->setCollisionShape(shape);
    rb->body_->setMassProps(kinematic ? 0 : m, kinematic ? btVector3(0, 0, 0) : inertia);
    rb->body_->setWorldTransform(bodyPose);
  }
  btRigidBody& b = *rb->body_;
  b.setInterpolationWorldTransform(bodyPose);
  int flags =
      b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.setCollisionFlags(flags);
  b.updateInertiaTensor();
  b.setSleepingThresholds(0.1f, 0.1f);
  rb->info_->body = rb;
  rb->info_->collider = nullptr;
  rb->info_->trigger = false;
  rb->info_->dynamic = !kinematic;
  rb->info_->layer = rb->gameObject().layer();
  b.setUserPointer(rb->info_.get());

  // Swept-sphere continuous collision sized to the thinnest part so fast bodies do not tunnel
  // through thin roads (Bullet's own only handles convex bodies, ours are compounds).
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 half = (hi - lo) * 0.5f;
  float thin = static_cast<float>(std::min({half.x(), half.y(), half.z()}));
  rb->sweepRadius_ = thin > 0 && std::isfinite(thin) ? thin * 0.8f : 0;

  impl_->world.addRigidBody(&b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (kinematic) {
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.forceActivationState(ACTIVE_TAG);
    b.setDeactivationTime(0);
    if (fresh) {
      b.setLinearVelocity(bt::ToBt(rb->pendingVelocity_));
      b.setAngularVelocity(bt::ToBt(rb->pendingAngularVelocity_));
      if (rb->pendingSleep_) b.setActivationState(ISLAND_SLEEPING);
    }
  }
  rb->appliedMass_ = rb->mass;
  rb->appliedConstraints_ = -1;
  rb->appliedDrag_ = rb->appliedAngularDrag_ = -1;
  rb->appliedGravity_ = !rb->useGravity;  // forces a re-apply below
  rb->dirty_ = false;
  rb->syncedVersion_ = t.version();
  rb->lastGoodPosition_ = bt::FromBt(bodyPose.getOrigin());
  rb->lastGoodRotation_ = bt::FromBt(bodyPose.getRotation());

  // Joints hold frames relative to the old centre of mass: rebuild them.
  for (Joint* j : joints_)
    if (j->builtBody_ == rb || j->builtConnected_ == rb) DestroyJoint(j);
}

void Physics::Flush() {
  if (!dirty_ || stepping_) return;
  dirty_ = false;
  // Colliders: find where each belongs now.
  for (Collider* c : colliders_) {
    Rigidbody* want = DesiredOwner(c);
    bool changedShape = c->ShapeSignature() != c->builtSignature_ || c->isTrigger != c->builtTrigger_ ||
                        (c->object_ && c->transform().lossyScale() != c->builtScale_);
    if (!c->isTrigger && want) {
      if (c->object_) DropLoose(c);
      if (c->owner_.get() != want || !c->inCompound_ || changedShape) {
        if (Rigidbody* old = c->owner_.get(); old && c->inCompound_) DetachBody(old);
        c->owner_ = want;
        c->inCompound_ = true;
        DetachBody(want);
      }
    } else {
      if (c->inCompound_) {
        if (Rigidbody* old = c->owner_.get()) DetachBody(old);
        c->inCompound_ = false;
        c->shape_.reset();
      }
      if (!c->object_ || changedShape || c->owner_.get() != want) {
        c->owner_ = want;
        BuildLoose(c);
      }
    }
  }
  for (Rigidbody* rb : bodies_)
    if (rb->dirty_ || !rb->body_ || !rb->body_->isInWorld()) RebuildBody(rb);
  for (Joint* j : joints_)
    if (!j->constraint_ && !j->broken_ && j->isActiveAndEnabled()) BuildJoint(j);
  dirty_ = false;
}

void Physics::DetectChanges() {
  // Pairs were filtered with the old layer: drop them so the broadphase asks again.
  auto refilter = [&](btCollisionObject* obj, PhysicsObjectInfo& info, int layer) {
    info.layer = layer;
    Reinsert(obj);
  };
  for (Collider* c : colliders_) {
    if (c->ShapeSignature() != c->builtSignature_ || c->isTrigger != c->builtTrigger_) dirty_ = true;
    if (c->object_ && c->info_.layer != c->gameObject().layer())
      refilter(c->object_.get(), c->info_, c->gameObject().layer());
  }
  for (Rigidbody* rb : bodies_) {
    if (rb->body_ && rb->info_->layer != rb->gameObject().layer())
      refilter(rb->body_.get(), *rb->info_, rb->gameObject().layer());
    if (!Same(rb->mass, rb->appliedMass_)) {
      rb->dirty_ = true;
      dirty_ = true;
    }
    if (!rb->body_) continue;
    btRigidBody& b = *rb->body_;
    if (!Same(rb->drag, rb->appliedDrag_) || !Same(rb->angularDrag, rb->appliedAngularDrag_)) {
      // Per-second velocity factor exp(-drag), as Bullet's (1 - d)^dt.
      auto damping = [](float d) {
        return std::isfinite(d) ? std::clamp(1.0f - std::exp(-std::max(d, 0.0f)), 0.0f, 0.999f) : 0.0f;
      };
      b.setDamping(damping(rb->drag), damping(rb->angularDrag));
      rb->appliedDrag_ = rb->drag;
      rb->appliedAngularDrag_ = rb->angularDrag;
    }
    if (rb->useGravity != rb->appliedGravity_) {
      if (rb->useGravity) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(bt::ToBt(gravity_));
      } else {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
      }
      rb->appliedGravity_ = rb->useGravity;
    }
    int cons = static_cast<int>(rb->constraints);
    if (cons != rb->appliedConstraints_) {
      auto free = [&](RigidbodyConstraints f) { return HasFlag(rb->constraints, f) ? 0.0f : 1.0f; };
      b.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                  free(RigidbodyConstraints::FreezePositionY),
                                  free(RigidbodyConstraints::FreezePositionZ)));
      b.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                   free(RigidbodyConstraints::FreezeRotationY),
                                   free(RigidbodyConstraints::FreezeRotationZ)));
      rb->appliedConstraints_ = cons;
    }
  }
  for (Joint* j : joints_)
    if (j->constraint_ && j->connectedBody.get() != j->builtConnected_) {
      DestroyJoint(j);
      dirty_ = true;
    } else if (!j->constraint_ && !j->broken_ && j->connectedBody.get()) {
      dirty_ = true;
    }
}

// ---------------------------------------------------------------------- joints

void Physics::DestroyJoint(Joint* j) {
  if (j->constraint_) {
    impl_->world.removeConstraint(j->constraint_.get());
    j->constraint_.reset();
  }
  j->builtBody_ = nullptr;
  j->builtConnected_ = nullptr;
}

void Physics::BuildJoint(Joint* j) {
  DestroyJoint(j);
  Rigidbody* a = j->body();
  Rigidbody* b = j->connectedBody.get();
  if (!b || !b->registered_ || !b->body_ || !a || !a->registered_ || !a->body_ || a == b) {
    if (!j->warnedMissing_) {
      const bool ownMissing = !a || !a->registered_;
      if (ownMissing || j->wasConnected_ || j->connectedBody)
        Log::Error("Joint on '{}' has no {}; it stays inactive until connected", j->gameObject().Path(),
                   ownMissing ? "body of its own" : "live connected body");
      else
        Log::Debug("Joint on '{}' waits for a connected body", j->gameObject().Path());
      j->warnedMissing_ = true;
    }
    return;
  }
  const Transform& t = j->transform();
  math::Vector3 anchorWorld = t.TransformPoint(j->anchor);
  math::Vector3 ax = (t.rotation() * j->axis).normalized();
  if (ax.sqrMagnitude() == 0) ax = t.up();
  math::Vector3 ref = t.right();
  if (math::Vector3::Cross(ax, ref).sqrMagnitude() < 1e-4f) ref = t.forward();
  math::Vector3 y = (ref - ax * math::Vector3::Dot(ref, ax)).normalized();
  math::Vector3 z = math::Vector3::Cross(ax, y);
  // Frame axes: x the free (ball) or hinge axis, y pitch, z roll; x and z allow a full turn in
  // this rotation order, y stays within ±90°.
  btMatrix3x3 basis(ax.x, y.x, z.x, ax.y, y.y, z.y, ax.z, y.z, z.z);

  if (j->autoConfigureConnectedAnchor && j->configuredFor_ != b) {
    j->connectedAnchor = b->transform().InverseTransformPoint(anchorWorld);
    j->configuredFor_ = b;
  }
  math::Vector3 connectedWorld = b->transform().TransformPoint(j->connectedAnchor);
  btTransform frameA = a->body_->getWorldTransform().inverse() * btTransform(basis, bt::ToBt(anchorWorld));
  btTransform frameB = b->body_->getWorldTransform().inverse() * btTransform(basis, bt::ToBt(connectedWorld));

  auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body_, *b->body_, frameA, frameB, RO_XYZ);
  c->setLinearLowerLimit(btVector3(0, 0, 0));
  c->setLinearUpperLimit(btVector3(0, 0, 0));
  const float d2r = math::Mathf::Deg2Rad;
  if (j->kind == JointKind::Hinge) {
    bool free = j->maxAngle - j->minAngle >= 360 || j->maxAngle < j->minAngle;
    float lo = free ? 1.0f : std::max(j->minAngle, -179.0f) * d2r;
    float hi = free ? -1.0f : std::min(j->maxAngle, 179.0f) * d2r;
    c->setAngularLowerLimit(btVector3(lo, 0, 0));
    c->setAngularUpperLimit(btVector3(hi, 0, 0));
  } else {
    float pitch = std::clamp(j->pitchLimit, 0.0f, 85.0f) * d2r;
    float roll = std::clamp(j->rollLimit, 0.0f, 179.0f) * d2r;
    c->setAngularLowerLimit(btVector3(1, -pitch, -roll));
    c->setAngularUpperLimit(btVector3(-1, pitch, roll));
  }
  c->setOverrideNumSolverIterations(40);
  if (std::isfinite(j->breakForce) && j->breakForce > 0) {
    float h = world_.time().fixedDeltaTime / static_cast<float>(std::clamp(substeps, 1, 16));
    c->setBreakingImpulseThreshold(j->breakForce * h);
  }
  impl_->world.addConstraint(c.get(), !j->enableCollision);
  a->body_->activate(true);
  b->body_->activate(true);
  j->constraint_ = std::move(c);
  j->builtBody_ = a;
  j->builtConnected_ = b;
  j->warnedMissing_ = false;
  j->wasConnected_ = true;
}

void Physics::CheckJoints() {
  for (std::size_t i = 0; i < joints_.size(); ++i) {
    Joint* j = joints_[i];
    if (!j->constraint_ || j->constraint_->isEnabled()) continue;
    Log::Info("Joint on '{}' broke (break force {} N)", j->gameObject().Path(), j->breakForce);
    DestroyJoint(j);
    j->broken_ = true;
    world_.Destroy(j);
  }
}

// ---------------------------------------------------------------------- stepping

void Physics::OnPhysicsStep(float dt) {
  const auto started = std::chrono::steady_clock::now();
  struct Timer {
    std::chrono::steady_clock::time_point start;
    double& total;
    ~Timer() { total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(); }
  } timer{started, stepMillisecondsThisFrame_};
  if (!(dt > 0)) return;
  DetectChanges();
  Flush();
  DetectChanges();  // settings of bodies built just now
  if (debugDraw_) debugLines_.clear();
  PullTransforms();
  PrepareWheels();
  const int n = std::clamp(substeps, 1, 16);
  const float h = dt / static_cast<float>(n);
  impl_->raw.clear();
  stepping_ = true;
  for (int i = 0; i < n; ++i) {
    impl_->substepIndex = i;
    lastSubstep_ = i == n - 1;
    Substep(h, static_cast<float>(i + 1) / static_cast<float>(n));
  }
  stepping_ = false;
  for (Rigidbody* rb : bodies_) rb->ClearForces();
  CheckJoints();
  PushTransforms();
  if (debugDraw_) CollectDebug();
  Deliver();
}

void Physics::PullTransforms() {
  for (Rigidbody* rb : bodies_) {
    if (!rb->body_) continue;
    btRigidBody& b = *rb->body_;
    const Transform& t = rb->transform();
    std::uint64_t v = t.version();
    const btTransform& now = b.getWorldTransform();
    if (rb->isKinematic_) {
      rb->kinFrom_ = bt::FromBt(now.getOrigin());
      rb->kinFromRot_ = bt::FromBt(now.getRotation());
      math::Vector3 objPos = v != rb->syncedVersion_ ? t.position() : rb->position();
      math::Quaternion objRot = v != rb->syncedVersion_ ? t.rotation() : rb->rotation();
      if (rb->movePositionSet_) objPos = rb->movePosition_;
      if (rb->moveRotationSet_) objRot = rb->moveRotation_;
      rb->kinToRot_ = objRot.normalized();
      rb->kinTo_ = objPos + rb->kinToRot_ * rb->centerOfMass_;
      rb->hasMoveTarget_ = true;
    } else if (v != rb->syncedVersion_) {
      // Moved by game code: teleport, keeping the velocity.
      btTransform pose = ObjectPose(t) * Translation(rb->centerOfMass_);
      if (bt::Finite(pose.getOrigin()) && std::isfinite(pose.getRotation().length())) {
        b.setWorldTransform(pose);
        b.setInterpolationWorldTransform(pose);
        b.activate(true);
      } else {
        Log::Error("Rigidbody on '{}' was moved to an invalid pose; kept where it was",
                   rb->gameObject().Path());
        rb->transform().SetPositionAndRotation(rb->position(), rb->rotation());
        v = rb->transform().version();
      }
    }
    rb->syncedVersion_ = v;
    rb->lastGoodPosition_ = bt::FromBt(b.getWorldTransform().getOrigin());
    rb->lastGoodRotation_ = bt::FromBt(b.getWorldTransform().getRotation());
  }
  for (Collider* c : colliders_) {
    if (!c->object_) continue;
    const Transform& t = c->transform();
    if (Rigidbody* rb = c->owner_.get(); c->isTrigger && rb && rb->body_) {
      btTransform rel = rb->body_->getWorldTransform().inverse() * ObjectPose(t) * Translation(c->offset_);
      c->riderPos_ = bt::FromBt(rel.getOrigin());
      c->riderRot_ = bt::FromBt(rel.getRotation());
      continue;
    }
    std::uint64_t v = t.version();
    if (v == c->syncedVersion_) continue;
    if (t.lossyScale() != c->builtScale_) dirty_ = true;  // reshaped at the next flush
    c->object_->setWorldTransform(ObjectPose(t) * Translation(c->offset_));
    impl_->world.updateSingleAabb(c->object_.get());
    c->syncedVersion_ = v;
  }
}

void Physics::PrepareWheels() {
  auto& sorted = impl_->sortedWheels;
  auto& groups = impl_->wheelGroups;
  sorted.clear();
  groups.clear();
  for (WheelCollider* w : wheels_) {
    Rigidbody* rb = nullptr;
    for (const GameObject* g = &w->gameObject(); g && !rb; g = g->parentObject())
      if (auto* r = g->GetComponent<Rigidbody>(); r && r->registered_ && r->body_) rb = r;
    w->body_ = rb;
    if (!rb || rb->isKinematic_) {
      w->grounded_ = false;
      continue;
    }
    const Transform& t = w->transform();
    btTransform inv = rb->body_->getWorldTransform().inverse();
    w->mountPos_ = bt::FromBt(inv * bt::ToBt(t.TransformPoint(w->center)));
    w->mountRot_ = (bt::FromBt(inv.getRotation()) * t.rotation()).normalized();
    sorted.push_back(w);
  }
  std::sort(sorted.begin(), sorted.end(), [](WheelCollider* a, WheelCollider* b) {
    return std::less<const Rigidbody*>()(a->body_.get(), b->body_.get());
  });
  for (int i = 0; i < static_cast<int>(sorted.size());) {
    Rigidbody* rb = sorted[i]->body_.get();
    int k = i;
    while (k < static_cast<int>(sorted.size()) && sorted[k]->body_.get() == rb) ++k;
    Impl::WheelGroup g{rb, i, k - i, {}, 0};
    g.skip[g.skipCount++] = rb->body_.get();
    for (Joint* j : joints_) {
      if (!j->constraint_ || g.skipCount >= 8) continue;
      Rigidbody* other =
          j->builtBody_ == rb ? j->builtConnected_ : (j->builtConnected_ == rb ? j->builtBody_ : nullptr);
      if (other && other->body_) g.skip[g.skipCount++] = other->body_.get();
    }

    // Sprung masses: the least-norm load shares w with sum(w) = 1 and sum(w * p) = centre of mass
    // (the mount positions are already relative to it), in the body's ground plane.
    const int n = k - i;
    double sxx = 0, szz = 0, sxz = 0, sx = 0, sz = 0;
    for (int q = i; q < k; ++q) {
      math::Vector3 p = sorted[q]->mountPos_;
      sx += p.x;
      sz += p.z;
      sxx += p.x * p.x;
      szz += p.z * p.z;
      sxz += p.x * p.z;
    }
    // M = A A^T with rows of A = [1, x_i, z_i]; solve M l = (1, 0, 0), w_i = l0 + l1 x_i + l2 z_i.
    double m[3][3] = {{double(n), sx, sz}, {sx, sxx, sxz}, {sz, sxz, szz}};
    double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                 m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    double l0 = 1.0 / n, l1 = 0, l2 = 0;
    double scale = std::max(1e-9, sxx * szz);
    if (std::fabs(det) > 1e-9 * scale * n) {
      l0 = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
      l1 = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) / det;
      l2 = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    } else if (n >= 2) {
      // Wheels on one line: balance along it only.
      bool useX = sxx * n - sx * sx >= szz * n - sz * sz;
      double s1 = useX ? sx : sz, s2 = useX ? sxx : szz;
      double d = n * s2 - s1 * s1;
      if (d > 1e-9) {
        l0 = s2 / d;
        (useX ? l1 : l2) = -s1 / d;
      }
    }
    double total = 0;
    for (int q = i; q < k; ++q) {
      math::Vector3 p = sorted[q]->mountPos_;
      double share = std::max(0.0, l0 + l1 * p.x + l2 * p.z);
      sorted[q]->sprungMass_ = static_cast<float>(share);
      total += share;
    }
    float mass = rb->SafeMass();
    for (int q = i; q < k; ++q)
      sorted[q]->sprungMass_ =
          total > 0 ? static_cast<float>(sorted[q]->sprungMass_ / total) * mass : mass / n;
    groups.push_back(g);
    i = k;
  }
}

void Physics::Substep(float h, float fraction) {
  for (Rigidbody* rb : bodies_) {
    if (!rb->body_) continue;
    btRigidBody& b = *rb->body_;
    if (rb->isKinematic_ && rb->hasMoveTarget_) {
      math::Vector3 p = math::Vector3::LerpUnclamped(rb->kinFrom_, rb->kinTo_, fraction);
      math::Quaternion q = math::Quaternion::Slerp(rb->kinFromRot_, rb->kinToRot_, fraction);
      b.setWorldTransform(bt::Pose(p, q));
    }
  }
  for (Collider* c : colliders_) {
    Rigidbody* rb = c->owner_.get();
    if (!c->object_ || !c->isTrigger || !rb || !rb->body_) continue;
    c->object_->setWorldTransform(rb->body_->getWorldTransform() * bt::Pose(c->riderPos_, c->riderRot_));
  }
  for (auto& g : impl_->wheelGroups) {
    if (g.body->IsSleeping()) {
      bool driven = false;
      for (int q = g.first; q < g.first + g.count; ++q)
        driven = driven || impl_->sortedWheels[q]->motorTorque != 0;
      if (!driven) continue;
      g.body->WakeUp();
    }
    for (int q = g.first; q < g.first + g.count; ++q)
      impl_->sortedWheels[q]->Simulate(h, g.skip, g.skipCount);
  }
  for (Rigidbody* rb : bodies_) {
    if (!rb->body_) continue;
    if (rb->appliedConstraints_ > 0) {
      // Frozen axes also ignore velocities written directly.
      btRigidBody& b = *rb->body_;
      b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
      b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
    }
    rb->ApplyPendingForces();
    rb->stepStartVelocity_ = bt::FromBt(rb->body_->getLinearVelocity());
    rb->stepStartAngular_ = bt::FromBt(rb->body_->getAngularVelocity());
    rb->substepStartPosition_ = bt::FromBt(rb->body_->getCenterOfMassPosition());
  }
  impl_->world.stepSimulation(h, 0);
  SweepFastBodies();
  GatherContacts();
  GuardBodies();
}

namespace {
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* me, Physics* physics)
      : ClosestConvexResultCallback(from, to), me(me), physics(physics) {}
  const btCollisionObject* me;
  Physics* physics;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj == me) return false;
    auto* a = InfoOf(me);
    auto* b = InfoOf(obj);
    if (!a || !b || b->trigger || (b->body && b->body == a->body)) return false;
    if (b->body && b->body->compoundColliders().empty()) return false;
    return physics->LayersCollide(LayerOf(*a), LayerOf(*b));
  }
};
}  // namespace

void Physics::SweepFastBodies() {
  for (Rigidbody* rb : bodies_) {
    if (!rb->body_ || rb->isKinematic_ || rb->sweepRadius_ <= 0 || !rb->body_->isActive()) continue;
    btRigidBody& b = *rb->body_;
    btVector3 from = bt::ToBt(rb->substepStartPosition_), to = b.getCenterOfMassPosition();
    btVector3 travel = to - from;
    if (travel.length2() < rb->sweepRadius_ * rb->sweepRadius_ * 0.25f) continue;
    btSphereShape probe(rb->sweepRadius_);
    SweepCallback cb(from, to, &b, this);
    btTransform t0(btQuaternion::getIdentity(), from), t1(btQuaternion::getIdentity(), to);
    impl_->world.convexSweepTest(&probe, t0, t1, cb, 0.0f);
    if (!cb.hasHit() || cb.m_closestHitFraction >= 1) continue;
    // Stop at the surface and drop the speed into it; the next substep resolves the contact.
    btVector3 n = cb.m_hitNormalWorld.normalized();
    btTransform t = b.getWorldTransform();
    t.setOrigin(from + travel * cb.m_closestHitFraction + n * 0.01f);
    b.setWorldTransform(t);
    b.setInterpolationWorldTransform(t);
    btVector3 v = b.getLinearVelocity();
    btScalar into = v.dot(n);
    if (into < 0) b.setLinearVelocity(v - n * into);
  }
}

namespace {
math::Vector3 PointVelocity(const PhysicsObjectInfo* info, const math::Vector3& point) {
  if (!info || !info->body || !info->body->Live()) return {};
  return info->body->GetPointVelocity(point);
}
}  // namespace

void Physics::GatherContacts() {
  auto& d = impl_->dispatcher;
  const int count = d.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    auto* i0 = InfoOf(m->getBody0());
    auto* i1 = InfoOf(m->getBody1());
    if (!i0 || !i1) continue;
    const bool trigger = i0->trigger || i1->trigger;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      float dist = static_cast<float>(p.getDistance());
      if (dist > (trigger ? 0.0f : kTouchDistance)) continue;
      Collider* c0 = ChildCollider(*i0, p.m_index0);
      Collider* c1 = ChildCollider(*i1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      Impl::RawContact rc;
      rc.point = bt::FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      rc.normal = bt::FromBt(p.m_normalWorldOnB);
      rc.separation = dist;
      rc.trigger = trigger;
      rc.substep = impl_->substepIndex;
      // Velocities from before the substep: the solver has already separated the pair.
      auto pre = [&](const PhysicsObjectInfo* info) -> math::Vector3 {
        if (!info->body || !info->body->Live()) return {};
        Rigidbody* rb = info->body;
        if (rb->isKinematic_) return PointVelocity(info, rc.point);
        math::Vector3 r = rc.point - bt::FromBt(rb->body_->getCenterOfMassPosition());
        return rb->stepStartVelocity_ + math::Vector3::Cross(rb->stepStartAngular_, r);
      };
      rc.relativeVelocity = pre(i0) - pre(i1);
      if (c0->id() < c1->id()) {
        rc.idA = c0->id(), rc.idB = c1->id(), rc.a = c0, rc.b = c1;
      } else {
        rc.idA = c1->id(), rc.idB = c0->id(), rc.a = c1, rc.b = c0;
        rc.normal = -rc.normal;
        rc.relativeVelocity = -rc.relativeVelocity;
      }
      impl_->raw.push_back(rc);
    }
  }
}

void Physics::GuardBodies() {
  for (Rigidbody* rb : bodies_) {
    if (!rb->body_ || rb->isKinematic_) continue;
    btRigidBody& b = *rb->body_;
    const btTransform& t = b.getWorldTransform();
    btScalar v = b.getLinearVelocity().length(), w = b.getAngularVelocity().length();
    bool ok = bt::Finite(t.getOrigin()) && std::isfinite(v) && std::isfinite(w) && v <= maxLinearSpeed &&
              w <= maxAngularSpeed && std::isfinite(t.getRotation().length());
    if (ok) continue;
    Log::Error(
        "Rigidbody on '{}' reached an invalid state (speed {} m/s, spin {} rad/s); reset to its last good "
        "pose",
        rb->gameObject().Path(), v, w);
    btTransform good = bt::Pose(rb->lastGoodPosition_, rb->lastGoodRotation_);
    b.setWorldTransform(good);
    b.setInterpolationWorldTransform(good);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
  }
}

void Physics::PushTransforms() {
  for (Rigidbody* rb : bodies_) {
    if (!rb->body_) continue;
    Transform& t = rb->transform();
    if (rb->isKinematic_) {
      if (rb->movePositionSet_ || rb->moveRotationSet_)
        t.SetPositionAndRotation(rb->position(), rb->rotation());
      rb->movePositionSet_ = rb->moveRotationSet_ = false;
      rb->hasMoveTarget_ = false;
      continue;
    }
    if (rb->IsSleeping() && rb->syncedVersion_ == t.version()) continue;
    t.SetPositionAndRotation(rb->position(), rb->rotation());
  }
  // Writing a parent moves its children: every body counts as in sync now.
  for (Rigidbody* rb : bodies_) rb->syncedVersion_ = rb->transform().version();
  for (Collider* c : colliders_)
    if (c->object_ && !c->isTrigger) c->syncedVersion_ = c->transform().version();
}

void Physics::CollectDebug() { impl_->world.debugDrawWorld(); }

// ---------------------------------------------------------------------- callbacks

void Physics::Deliver() {
  auto& raw = impl_->raw;
  auto& prev = impl_->pairs;
  auto& next = impl_->nextPairs;
  auto& contacts = impl_->contacts;
  auto& events = impl_->events;
  next.clear();
  contacts.clear();
  events.clear();
  std::sort(raw.begin(), raw.end(), [](const Impl::RawContact& x, const Impl::RawContact& y) {
    if (x.idA != y.idA) return x.idA < y.idA;
    if (x.idB != y.idB) return x.idB < y.idB;
    return x.substep < y.substep;
  });
  std::size_t pi = 0;
  auto key = [](std::uint64_t a, std::uint64_t b) { return std::pair(a, b); };
  auto exitUpTo = [&](std::uint64_t a, std::uint64_t b) {
    // Previous pairs ordered before (a, b) have separated.
    while (pi < prev.size() && key(prev[pi].idA, prev[pi].idB) < key(a, b)) {
      const auto& p = prev[pi++];
      if (p.a && p.b) events.push_back({Impl::Event::Exit, p.trigger, p.a, p.b, {}, 0, 0});
    }
  };
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t k = i;
    while (k < raw.size() && raw[k].idA == raw[i].idA && raw[k].idB == raw[i].idB) ++k;
    const auto& first = raw[i];
    exitUpTo(first.idA, first.idB);
    bool existed = pi < prev.size() && prev[pi].idA == first.idA && prev[pi].idB == first.idB;
    if (existed) ++pi;
    int lastSub = raw[k - 1].substep;
    int start = static_cast<int>(contacts.size());
    for (std::size_t q = i; q < k; ++q)
      if (raw[q].substep == lastSub)
        contacts.push_back({raw[q].point, raw[q].normal, raw[q].separation, raw[q].a, raw[q].b});
    next.push_back({first.idA, first.idB, first.trigger, first.a, first.b});
    events.push_back({existed ? Impl::Event::Stay : Impl::Event::Enter, first.trigger, next.back().a,
                      next.back().b, first.relativeVelocity, start,
                      static_cast<int>(contacts.size()) - start});
    i = k;
  }
  exitUpTo(~0ull, ~0ull);
  prev.swap(next);

  for (std::size_t e = 0; e < events.size(); ++e) {
    Collider* a = events[e].a.get();
    Collider* b = events[e].b.get();
    if (!a || !b || !a->registered_ || !b->registered_) continue;
    DeliverSide(static_cast<int>(e), a, b, false);
    a = events[e].a.get();
    b = events[e].b.get();
    if (!a || !b || !a->registered_ || !b->registered_) continue;
    DeliverSide(static_cast<int>(e), b, a, true);
  }
}

void Physics::DeliverSide(int eventIndex, Collider* self, Collider* other, bool flip) {
  const Impl::Event ev = impl_->events[eventIndex];
  if (!self->gameObject().activeInHierarchy()) return;
  auto& targets = impl_->targets;
  targets.clear();
  for (auto& comp : self->gameObject().components()) targets.emplace_back(comp.get());
  Rigidbody* body = self->owner_.get();
  if (body && &body->gameObject() != &self->gameObject() && body->gameObject().activeInHierarchy())
    for (auto& comp : body->gameObject().components()) targets.emplace_back(comp.get());
  Ref<Collider> otherRef(other);

  if (ev.trigger) {
    for (auto& t : targets) {
      Component* c = t.get();
      Collider* o = otherRef.get();
      if (!o) return;
      if (!c) continue;
      switch (ev.kind) {
        case Impl::Event::Enter:
          c->OnTriggerEnter(*o);
          break;
        case Impl::Event::Stay:
          c->OnTriggerStay(*o);
          break;
        case Impl::Event::Exit:
          c->OnTriggerExit(*o);
          break;
      }
    }
    return;
  }
  Collision& col = impl_->scratch;
  col.relativeVelocity = flip ? -ev.relativeVelocity : ev.relativeVelocity;
  col.contacts.clear();
  for (int k = ev.firstContact; k < ev.firstContact + ev.contactCount; ++k) {
    ContactPoint cp = impl_->contacts[k];
    if (flip) {
      std::swap(cp.thisCollider, cp.otherCollider);
      cp.normal = -cp.normal;
    }
    col.contacts.push_back(cp);
  }
  col.collider = other;
  col.rigidbody = other->owner_.get();
  col.gameObject = &other->gameObject();
  for (auto& t : targets) {
    Component* c = t.get();
    if (!otherRef) return;
    if (!c) continue;
    switch (ev.kind) {
      case Impl::Event::Enter:
        // A contact that begins this step also continues in it: Stay follows Enter at once.
        c->OnCollisionEnter(col);
        if (otherRef && t) c->OnCollisionStay(col);
        break;
      case Impl::Event::Stay:
        c->OnCollisionStay(col);
        break;
      case Impl::Event::Exit:
        c->OnCollisionExit(col);
        break;
    }
  }
}

}  // namespace engine

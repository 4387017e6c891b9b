/*
 * Keeps Bullet's bodies, collision objects and constraints in step with the registered components.
 * Add and remove calls update lists and mark work as pending, DetectChanges compares live fields
 * with the applied ones, and Flush then assigns colliders to bodies, rebuilds dirty bodies and
 * builds joints, in that order because each stage uses the one before. Solid colliders under a
 * body become children of its compound shape, while triggers and colliders without a body get a
 * loose object of their own. The sim state of each component owns its Bullet objects and remembers
 * the values they were built from.
 */
#include "engine/physics/detail/body_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/bullet_world.h"
#include "engine/physics/detail/sim_state.h"
#include "engine/physics/joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Equal, counting NaN as equal to NaN so a bad value does not look like a change every step.
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Carries position and rotation only; scale goes into the shapes through BuildShape.
btTransform ObjectPose(const Transform& t) { return bt::Pose(t.position(), t.rotation()); }

}  // namespace

BodyBuilder::BodyBuilder(Physics& physics, BulletWorld& bullet) : physics_(physics), bullet_(bullet) {}

BodyBuilder::~BodyBuilder() {
  // Each loop walks a copy, because the remove calls erase from the list itself. Joints go first,
  // since their constraints refer to bodies.
  for (Joint* j : std::vector<Joint*>(joints_)) RemoveJoint(j);
  for (Collider* c : std::vector<Collider*>(colliders_)) RemoveCollider(c);
  for (Rigidbody* rb : std::vector<Rigidbody*>(bodies_)) RemoveBody(rb);
}

// Puts the built objects back through the broadphase so their pairs are filtered again. Bodies
// outside the world are skipped; Flush adds them later.
void BodyBuilder::RefilterAll() {
  for (Rigidbody* rb : bodies_)
    if (rb->sim().body && rb->sim().body->isInWorld()) bullet_.Reinsert(rb->sim().body.get());
  for (Collider* c : colliders_)
    if (c->sim().object) bullet_.Reinsert(c->sim().object.get());
}

void BodyBuilder::AddBody(Rigidbody* rb) {
  if (rb->sim().registered) return;
  rb->sim().registered = true;
  rb->sim().dirty = true;
  bodies_.push_back(rb);
  // try_emplace keeps the first body registered on an object as the one colliders find; a second
  // does not replace it.
  bodyOn_.try_emplace(&rb->gameObject(), rb);
  dirty_ = true;
}

void BodyBuilder::RemoveBody(Rigidbody* rb) {
  if (!rb->sim().registered) return;
  rb->sim().registered = false;
  // Constraints refer to the Bullet body, so they are destroyed before it leaves the world and is
  // freed.
  for (Joint* j : joints_)
    if (j->sim().builtBody == rb || j->sim().builtConnected == rb) DestroyJoint(j);
  DetachBody(rb);
  // Former children and triggers lose their owner here; the next Flush gives them the next body up
  // the hierarchy or makes them loose.
  for (Collider* c : colliders_)
    if (c->sim().owner.get() == rb) {
      if (c->sim().object) DropLoose(c);
      c->sim().owner.reset();
      c->sim().inCompound = false;
    }
  rb->sim().children.clear();
  rb->sim().body.reset();
  rb->sim().compound.reset();
  rb->sim().emptyShape.reset();
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
  if (auto it = bodyOn_.find(&rb->gameObject()); it != bodyOn_.end() && it->second == rb) {
    // Another registered body on the same object takes its place, first in component order.
    bodyOn_.erase(it);
    for (const auto& c : rb->gameObject().components())
      if (auto* other = dynamic_cast<Rigidbody*>(c.get()); other && other->sim().registered) {
        bodyOn_.emplace(&rb->gameObject(), other);
        break;
      }
  }
  dirty_ = true;
}

void BodyBuilder::AddCollider(Collider* c) {
  if (c->sim().registered) return;
  c->sim().registered = true;
  colliders_.push_back(c);
  dirty_ = true;
}

void BodyBuilder::RemoveCollider(Collider* c) {
  if (!c->sim().registered) return;
  c->sim().registered = false;
  // The compound holds a raw pointer to this collider's shape, so it has to be taken apart before
  // the shape is freed below. The body is then rebuilt without this child.
  if (Rigidbody* rb = c->sim().owner.get(); rb && c->sim().inCompound) {
    DetachBody(rb);
    rb->sim().dirty = true;
  }
  DropLoose(c);
  c->sim().inCompound = false;
  c->sim().owner.reset();
  c->sim().shape.reset();
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  dirty_ = true;
}

void BodyBuilder::AddJoint(Joint* j) {
  if (j->sim().registered) return;
  j->sim().registered = true;
  joints_.push_back(j);
  dirty_ = true;
}

// Sets no dirty flag: taking a constraint away leaves nothing to rebuild.
void BodyBuilder::RemoveJoint(Joint* j) {
  if (!j->sim().registered) return;
  j->sim().registered = false;
  DestroyJoint(j);
  joints_.erase(std::remove(joints_.begin(), joints_.end(), j), joints_.end());
}

// Walks up from the collider's own object, so the nearest registered body wins; null means static.
Rigidbody* BodyBuilder::DesiredOwner(Collider* c) const {
  for (const GameObject* g = &c->gameObject(); g; g = g->parentObject())
    if (Rigidbody* rb = RegisteredBodyOn(*g)) return rb;
  return nullptr;
}

// Takes the body out of the world and discards its compound but keeps the btRigidBody, so a
// rebuild can go on with its velocity. The colliders keep owner and inCompound, which is how
// RebuildBody finds them again.
void BodyBuilder::DetachBody(Rigidbody* rb) {
  if (rb->sim().body && rb->sim().body->isInWorld()) bullet_.world().removeRigidBody(rb->sim().body.get());
  // Cleared before the compound is freed, so the body never points at a dead shape.
  if (rb->sim().body) rb->sim().body->setCollisionShape(nullptr);
  rb->sim().compound.reset();
  rb->sim().children.clear();
  rb->sim().dirty = true;
  dirty_ = true;
}

void BodyBuilder::DropLoose(Collider* c) {
  if (!c->sim().object) return;
  ++looseVersion_;
  // Bullet sets the broadphase handle while an object is in the world, so an object without one
  // needs no removal. The shape is freed last because the object points to it.
  if (c->sim().object->getBroadphaseHandle()) bullet_.world().removeCollisionObject(c->sim().object.get());
  c->sim().object.reset();
  c->sim().shape.reset();
}

// Gives a static collider or a trigger its own collision object. The caller must set the owner
// first, since a trigger's info copies it here.
void BodyBuilder::BuildLoose(Collider* c) {
  ++looseVersion_;
  DropLoose(c);
  math::Vector3 scale = c->transform().lossyScale();
  c->sim().shape = c->BuildShape(scale, c->sim().offset, false);
  c->sim().builtSignature = c->ShapeSignature();
  c->sim().builtTrigger = c->isTrigger;
  c->sim().builtScale = scale;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c->sim().shape->shape.get());
  // The offset already includes scale, so only rotation and position act on it: centre (0, 1, 0)
  // at scale 2 sits 2 m along the object's own up axis.
  obj->setWorldTransform(ObjectPose(c->transform()) * Translation(c->sim().offset));
  obj->setFriction(0.7f);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  // Overlaps are still detected, but the solver does not push anything away.
  if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (dynamic_cast<MeshCollider*>(c)) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  obj->setCollisionFlags(flags);
  c->sim().info = {};
  c->sim().info.collider = c;
  c->sim().info.trigger = c->isTrigger;
  c->sim().info.body = c->isTrigger ? c->sim().owner.get() : nullptr;
  c->sim().info.layer = c->gameObject().layer();
  // Leads from the Bullet object back to the component. It points into the sim state, which
  // therefore has to outlive the object.
  obj->setUserPointer(&c->sim().info);
  c->sim().object = std::move(obj);
  bullet_.world().addCollisionObject(c->sim().object.get(), btBroadphaseProxy::DefaultFilter,
                                     btBroadphaseProxy::AllFilter);
  // Static objects need no per-step bounds refresh; triggers may ride on bodies.
  if (!c->isTrigger) c->sim().object->setActivationState(ISLAND_SLEEPING);
  bullet_.world().updateSingleAabb(c->sim().object.get());
  c->sim().syncedVersion = c->transform().version();
}

// Builds the compound from the body's current colliders, then creates the Bullet body or updates
// the existing one and puts it back into the world. Owners must be settled beforehand, as Flush
// does.
void BodyBuilder::RebuildBody(Rigidbody* rb) {
  // Kept lists: a prop knocked loose mid-run is rebuilt without allocating.
  std::vector<Collider*>& kids = rebuildKids_;
  kids.clear();
  for (Collider* c : colliders_)
    if (c->sim().inCompound && c->sim().owner.get() == rb) kids.push_back(c);
  // The old compound points at the children's shapes, so it has to go before any of them is
  // replaced below.
  DetachBody(rb);

  const Transform& t = rb->transform();
  btTransform objPose = ObjectPose(t);
  btTransform inv = objPose.inverse();

  // Child poses relative to the object, and the volume-weighted centre for an automatic centre of mass.
  std::vector<btTransform>& rel = rebuildPoses_;
  rel.clear();
  math::Vector3 weighted;
  float volume = 0;
  for (Collider* c : kids) {
    math::Vector3 scale = c->transform().lossyScale();
    // The same shape, size and scale build the same shape: a body turned dynamic or given a new
    // mass keeps its children's shapes (and their offsets).
    const bool same = c->sim().shape && c->sim().builtSignature == c->ShapeSignature() &&
                      c->sim().builtScale == scale && c->sim().builtTrigger == c->isTrigger;
    if (!same) {
      c->sim().shape.reset();
      c->sim().shape = c->BuildShape(scale, c->sim().offset, true);
    }
    c->sim().builtSignature = c->ShapeSignature();
    c->sim().builtTrigger = c->isTrigger;
    c->sim().builtScale = scale;
    // The collider's pose in the body object's space: body at x = 10 and collider at x = 12, both
    // unrotated and with no offset, give x = 2.
    btTransform r = inv * ObjectPose(c->transform()) * Translation(c->sim().offset);
    rel.push_back(r);
    // The floor gives a child without volume a small weight, so the total is above zero whenever
    // there are children.
    float v = std::max(c->Volume(scale), 1e-6f);
    weighted += bt::FromBt(r.getOrigin()) * v;
    volume += v;
  }
  // Volumes 1 at x = 0 and 3 at x = 4 put the centre at 12 / 4 = 3. Without children it is the
  // object's origin.
  if (rb->sim().autoCenterOfMass)
    rb->sim().centerOfMass = volume > 0 ? weighted / volume : math::Vector3::zero();
  math::Vector3 com = rb->sim().centerOfMass;

  rb->sim().compound = std::make_unique<btCompoundShape>(true, static_cast<int>(kids.size()));
  // Bullet treats a body's origin as its centre of mass. Children are moved by -com here and the
  // body pose by +com below, so the shapes stay where the colliders are.
  for (std::size_t i = 0; i < kids.size(); ++i)
    rb->sim().compound->addChildShape(Translation(-com) * rel[i], kids[i]->sim().shape->shape.get());
  // Kept in the compound's child order, because Collider::bounds uses a position in this list as a
  // child index.
  rb->sim().children = kids;
  btCollisionShape* shape = rb->sim().compound.get();
  if (kids.empty()) {
    // Bullet still needs a shape to work out inertia and bounds, so a body without solid colliders
    // gets a 0.1 m sphere, kept for later rebuilds.
    if (!rb->sim().emptyShape) rb->sim().emptyShape = std::make_unique<btSphereShape>(0.1f);
    shape = rb->sim().emptyShape.get();
  }

  const bool kinematic = rb->isKinematic();
  const float m = rb->SafeMass();
  btVector3 inertia(0, 0, 0);
  if (!kids.empty()) {
    rb->sim().compound->calculateLocalInertia(m, inertia);
  } else {
    shape->calculateLocalInertia(m, inertia);
  }
  btTransform bodyPose = objPose * Translation(com);
  const bool fresh = !rb->sim().body;
  if (fresh) {
    // Bullet reads zero mass as immovable, which is what a kinematic body needs.
    btRigidBody::btRigidBodyConstructionInfo ci(kinematic ? 0 : m, nullptr, shape,
                                                kinematic ? btVector3(0, 0, 0) : inertia);
    ci.m_startWorldTransform = bodyPose;
    ci.m_friction = 0.7f;
    ci.m_restitution = 0;
    rb->sim().body = std::make_unique<btRigidBody>(ci);
  } else {
    // An existing body keeps its velocities; shape, mass and pose are replaced.
    rb->sim().body->setCollisionShape(shape);
    rb->sim().body->setMassProps(kinematic ? 0 : m, kinematic ? btVector3(0, 0, 0) : inertia);
    rb->sim().body->setWorldTransform(bodyPose);
  }
  btRigidBody& b = *rb->sim().body;
  b.setInterpolationWorldTransform(bodyPose);
  // Zero mass makes Bullet set the static flag, so both flags are cleared before the kinematic one
  // is chosen. This must precede addRigidBody, which looks at them.
  int flags =
      b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.setCollisionFlags(flags);
  // The world-space inertia depends on the new mass properties and rotation, so it is refreshed
  // after both are set.
  b.updateInertiaTensor();
  b.setSleepingThresholds(0.1f, 0.1f);
  rb->sim().info.body = rb;
  rb->sim().info.collider = nullptr;
  rb->sim().info.trigger = false;
  rb->sim().info.dynamic = !kinematic;
  rb->sim().info.layer = rb->gameObject().layer();
  b.setUserPointer(&rb->sim().info);

  // Swept-sphere continuous collision so fast bodies do not tunnel through thin roads (Bullet's
  // own only handles convex bodies, ours are compounds). It runs once a substep carries the body
  // farther than a part of its thinnest half; the probe is a sphere about the centre of mass that
  // stays inside the body's bounds, so it meets only what the body would pass through, never the
  // road a truck rides above on its wheels.
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 half = (hi - lo) * 0.5f;
  float thin = static_cast<float>(std::min({half.x(), half.y(), half.z()}));
  // Shortest distance from the centre of mass to a face of the bounds, zero or negative when it
  // lies on or outside them. Bounds from (-1, -0.5, -2) to (1, 1.5, 2) give thin = 1 and inside =
  // 0.5, so sweepTravel and sweepRadius are both 0.4.
  float inside = static_cast<float>(std::min({-lo.x(), -lo.y(), -lo.z(), hi.x(), hi.y(), hi.z()}));
  const bool sweeps = thin > 0 && inside > 0 && std::isfinite(thin) && std::isfinite(inside);
  rb->sim().sweepTravel = sweeps ? thin * 0.4f : 0;
  rb->sim().sweepRadius = sweeps ? inside * 0.8f : 0;

  bullet_.world().addRigidBody(&b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (kinematic) {
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    // A kinematic body never falls asleep.
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.forceActivationState(ACTIVE_TAG);
    b.setDeactivationTime(0);
    // Only a new body takes the pending values; on a rebuild they would overwrite the motion it
    // already has.
    if (fresh) {
      b.setLinearVelocity(bt::ToBt(rb->sim().pendingVelocity));
      b.setAngularVelocity(bt::ToBt(rb->sim().pendingAngularVelocity));
      if (rb->sim().pendingSleep) b.setActivationState(ISLAND_SLEEPING);
    }
  }
  // Stores the raw field and not SafeMass's result, because DetectChanges compares it with the raw
  // field. The settings after it get values meant to differ from the live ones, so that
  // DetectChanges applies damping, constraints and gravity to the rebuilt body.
  rb->sim().appliedMass = rb->mass;
  rb->sim().appliedConstraints = -1;
  rb->sim().appliedDrag = rb->sim().appliedAngularDrag = -1;
  rb->sim().appliedGravity = !rb->useGravity;  // forces a re-apply below
  rb->sim().dirty = false;
  rb->sim().syncedVersion = t.version();
  rb->sim().lastGoodPosition = bt::FromBt(bodyPose.getOrigin());
  rb->sim().lastGoodRotation = bt::FromBt(bodyPose.getRotation());

  // Joints hold frames relative to the old centre of mass: rebuild them.
  for (Joint* j : joints_)
    if (j->sim().builtBody == rb || j->sim().builtConnected == rb) DestroyJoint(j);
}

void BodyBuilder::Flush() {
  // Bullet's world must not be changed in the middle of a step; dirty_ stays set, so the work
  // waits for a later call.
  if (!dirty_ || physics_.stepping()) return;
  dirty_ = false;
  ++flushes_;
  // Colliders: find where each belongs now.
  for (Collider* c : colliders_) {
    Rigidbody* want = DesiredOwner(c);
    // Scale counts only for loose objects here. For a compound child it is compared when the body
    // is rebuilt, so a change of scale alone does not detach it.
    bool changedShape = c->ShapeSignature() != c->sim().builtSignature ||
                        c->isTrigger != c->sim().builtTrigger ||
                        (c->sim().object && c->transform().lossyScale() != c->sim().builtScale);
    if (!c->isTrigger && want) {
      if (c->sim().object) DropLoose(c);
      if (c->sim().owner.get() != want || !c->sim().inCompound || changedShape) {
        // The previous body has to let go of the shape before the collider moves; being detached
        // also marks it for a rebuild without this child.
        if (Rigidbody* old = c->sim().owner.get(); old && c->sim().inCompound) DetachBody(old);
        c->sim().owner = want;
        c->sim().inCompound = true;
        // Marks the new body dirty. The rebuild waits for the loop below, so a body that gains
        // several colliders is rebuilt once.
        DetachBody(want);
      }
    } else {
      if (c->sim().inCompound) {
        // The compound must be gone before the shape it points to is freed two lines down.
        if (Rigidbody* old = c->sim().owner.get()) DetachBody(old);
        c->sim().inCompound = false;
        c->sim().shape.reset();
      }
      if (!c->sim().object || changedShape || c->sim().owner.get() != want) {
        // Set before BuildLoose, which copies the owner into a trigger's info.
        c->sim().owner = want;
        BuildLoose(c);
      }
    }
  }
  for (Rigidbody* rb : bodies_)
    if (rb->sim().dirty || !rb->sim().body || !rb->sim().body->isInWorld()) RebuildBody(rb);
  // Joints come last: both bodies must exist, and RebuildBody has just destroyed the constraints
  // attached to rebuilt ones.
  for (Joint* j : joints_)
    if (!j->sim().constraint && !j->sim().broken && j->isActiveAndEnabled()) BuildJoint(j);
  // DetachBody set the flag again during the work above, which is now done.
  dirty_ = false;
}

// Compares live fields with the values last applied. Layer, drag, gravity and constraint flags are
// applied at once; a new shape, trigger setting or mass only marks work for Flush.
void BodyBuilder::DetectChanges() {
  // Pairs were filtered with the old layer: drop them so the broadphase asks again.
  auto refilter = [&](btCollisionObject* obj, PhysicsObjectInfo& info, int layer) {
    // The new layer must be in place before the object is reinserted, as its pairs are then
    // filtered again.
    info.layer = layer;
    bullet_.Reinsert(obj);
  };
  for (Collider* c : colliders_) {
    if (c->ShapeSignature() != c->sim().builtSignature || c->isTrigger != c->sim().builtTrigger)
      dirty_ = true;
    if (c->sim().object && c->sim().info.layer != c->gameObject().layer())
      refilter(c->sim().object.get(), c->sim().info, c->gameObject().layer());
  }
  for (Rigidbody* rb : bodies_) {
    if (rb->sim().body && rb->sim().info.layer != rb->gameObject().layer())
      refilter(rb->sim().body.get(), rb->sim().info, rb->gameObject().layer());
    if (!Same(rb->mass, rb->sim().appliedMass)) {
      // Mass also sets the inertia, so the body goes through a full rebuild.
      rb->sim().dirty = true;
      dirty_ = true;
    }
    if (!rb->sim().body) continue;
    btRigidBody& b = *rb->sim().body;
    if (!Same(rb->drag, rb->sim().appliedDrag) || !Same(rb->angularDrag, rb->sim().appliedAngularDrag)) {
      // Per-second velocity factor exp(-drag), as Bullet's (1 - d)^dt.
      auto damping = [](float d) {
        // Drag 1 gives 1 - e^-1 = 0.632, so a velocity falls to 0.368 of itself in one second.
        // Negative drag counts as 0, and a value that is not finite gives no damping.
        return std::isfinite(d) ? std::clamp(1.0f - std::exp(-std::max(d, 0.0f)), 0.0f, 0.999f) : 0.0f;
      };
      b.setDamping(damping(rb->drag), damping(rb->angularDrag));
      rb->sim().appliedDrag = rb->drag;
      rb->sim().appliedAngularDrag = rb->angularDrag;
    }
    if (rb->useGravity != rb->sim().appliedGravity) {
      if (rb->useGravity) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(bt::ToBt(physics_.gravityVector()));
      } else {
        // The flag keeps Bullet from giving the body world gravity again when it is added back to
        // the world.
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
      }
      rb->sim().appliedGravity = rb->useGravity;
    }
    int cons = static_cast<int>(rb->constraints);
    if (cons != rb->sim().appliedConstraints) {
      // A factor of 0 cancels motion along or about that world axis, and 1 leaves it free.
      auto free = [&](RigidbodyConstraints f) { return HasFlag(rb->constraints, f) ? 0.0f : 1.0f; };
      b.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                  free(RigidbodyConstraints::FreezePositionY),
                                  free(RigidbodyConstraints::FreezePositionZ)));
      b.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                   free(RigidbodyConstraints::FreezeRotationY),
                                   free(RigidbodyConstraints::FreezeRotationZ)));
      rb->sim().appliedConstraints = cons;
    }
  }
  // A joint whose connected body changed is dropped and built again by Flush. One that names a
  // body but has no constraint marks work on each call, so it is retried until both bodies are
  // ready.
  for (Joint* j : joints_)
    if (j->sim().constraint && j->connectedBody.get() != j->sim().builtConnected) {
      DestroyJoint(j);
      dirty_ = true;
    } else if (!j->sim().constraint && !j->sim().broken && j->connectedBody.get()) {
      dirty_ = true;
    }
}

// Also works when nothing is built, so callers need no check. The constraint leaves the world
// before it is freed.
void BodyBuilder::DestroyJoint(Joint* j) {
  if (j->sim().constraint) {
    bullet_.world().removeConstraint(j->sim().constraint.get());
    j->sim().constraint.reset();
  }
  j->sim().builtBody = nullptr;
  j->sim().builtConnected = nullptr;
}

void BodyBuilder::BuildJoint(Joint* j) {
  DestroyJoint(j);
  Rigidbody* a = j->body();
  Rigidbody* b = j->connectedBody.get();
  if (!b || !b->sim().registered || !b->sim().body || !a || !a->sim().registered || !a->sim().body ||
      a == b) {
    // Reported once until the joint is next built, which resets the flag. A joint that has its own
    // body but was never given a connected one counts as waiting and is logged at debug level
    // only.
    if (!j->sim().warnedMissing) {
      const bool ownMissing = !a || !a->sim().registered;
      if (ownMissing || j->sim().wasConnected || j->connectedBody)
        Log::Error("Joint on '{}' has no {}; it stays inactive until connected", j->gameObject().Path(),
                   ownMissing ? "body of its own" : "live connected body");
      else
        Log::Debug("Joint on '{}' waits for a connected body", j->gameObject().Path());
      j->sim().warnedMissing = true;
    }
    return;
  }
  const Transform& t = j->transform();
  math::Vector3 anchorWorld = t.TransformPoint(j->anchor);
  math::Vector3 ax = (t.rotation() * j->axis).normalized();
  // An axis of zero length normalizes to zero; the object's up axis then stands in.
  if (ax.sqrMagnitude() == 0) ax = t.up();
  math::Vector3 ref = t.right();
  // For unit vectors this is the squared sine of the angle between them, so a reference within
  // about 0.6 degrees of the axis is replaced.
  if (math::Vector3::Cross(ax, ref).sqrMagnitude() < 1e-4f) ref = t.forward();
  // Removing the part of ref along ax leaves a perpendicular. With z = ax x y the three axes form
  // a proper rotation and not a mirrored one.
  math::Vector3 y = (ref - ax * math::Vector3::Dot(ref, ax)).normalized();
  math::Vector3 z = math::Vector3::Cross(ax, y);
  // Frame axes: x the free (ball) or hinge axis, y pitch, z roll; x and z allow a full turn in
  // this rotation order, y stays within ±90°.
  btMatrix3x3 basis(ax.x, y.x, z.x, ax.y, y.y, z.y, ax.z, y.z, z.z);

  // Done once for each newly connected body. Later rebuilds keep the stored anchor and do not take
  // over any drift between the bodies.
  if (j->autoConfigureConnectedAnchor && j->sim().configuredFor != b) {
    j->connectedAnchor = b->transform().InverseTransformPoint(anchorWorld);
    j->sim().configuredFor = b;
  }
  math::Vector3 connectedWorld = b->transform().TransformPoint(j->connectedAnchor);
  // Both frames use the same world basis, so zero angle is the relative rotation the bodies have
  // at this moment. They are relative to the centres of mass, so a body rebuild makes them out of
  // date.
  btTransform frameA =
      a->sim().body->getWorldTransform().inverse() * btTransform(basis, bt::ToBt(anchorWorld));
  btTransform frameB =
      b->sim().body->getWorldTransform().inverse() * btTransform(basis, bt::ToBt(connectedWorld));

  auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->sim().body, *b->sim().body, frameA, frameB,
                                                            RO_XYZ);
  // Equal lower and upper limits lock an axis, so the two anchors are held together.
  c->setLinearLowerLimit(btVector3(0, 0, 0));
  c->setLinearUpperLimit(btVector3(0, 0, 0));
  const float d2r = math::Mathf::Deg2Rad;
  if (j->kind == JointKind::Hinge) {
    // Bullet takes a lower limit above the upper one as a free axis, hence 1 and -1. A range from
    // -180 to 180 spans 360 and is free; -45 to 45 becomes about -0.785 to 0.785 radians.
    bool free = j->maxAngle - j->minAngle >= 360 || j->maxAngle < j->minAngle;
    float lo = free ? 1.0f : std::max(j->minAngle, -179.0f) * d2r;
    float hi = free ? -1.0f : std::min(j->maxAngle, 179.0f) * d2r;
    c->setAngularLowerLimit(btVector3(lo, 0, 0));
    c->setAngularUpperLimit(btVector3(hi, 0, 0));
  } else {
    // Held to 85 degrees because the middle axis of this rotation order breaks down at 90.
    float pitch = std::clamp(j->pitchLimit, 0.0f, 85.0f) * d2r;
    float roll = std::clamp(j->rollLimit, 0.0f, 179.0f) * d2r;
    c->setAngularLowerLimit(btVector3(1, -pitch, -roll));
    c->setAngularUpperLimit(btVector3(-1, pitch, roll));
  }
  c->setOverrideNumSolverIterations(40);
  // Bullet's threshold is an impulse, so the force is multiplied by the substep time: 1000 N at a
  // 0.02 s step with 4 substeps gives 5 N s. A zero, negative or infinite force leaves the joint
  // unbreakable.
  if (std::isfinite(j->breakForce) && j->breakForce > 0) {
    float h =
        physics_.world().time().fixedDeltaTime / static_cast<float>(std::clamp(physics_.substeps, 1, 16));
    c->setBreakingImpulseThreshold(j->breakForce * h);
  }
  // The second argument switches collisions between the linked bodies off, hence the negation.
  bullet_.world().addConstraint(c.get(), !j->enableCollision);
  // Sleeping bodies would not respond to the new constraint until something else woke them.
  a->sim().body->activate(true);
  b->sim().body->activate(true);
  j->sim().constraint = std::move(c);
  j->sim().builtBody = a;
  j->sim().builtConnected = b;
  j->sim().warnedMissing = false;
  j->sim().wasConnected = true;
}

void BodyBuilder::CheckJoints() {
  for (std::size_t i = 0; i < joints_.size(); ++i) {
    Joint* j = joints_[i];
    // Bullet disables a constraint once its breaking threshold is exceeded, so a disabled one here
    // has broken.
    if (!j->sim().constraint || j->sim().constraint->isEnabled()) continue;
    Log::Info("Joint on '{}' broke (break force {} N)", j->gameObject().Path(), j->breakForce);
    DestroyJoint(j);
    // Flush and DetectChanges skip broken joints, so this one is not built again while it is still
    // in the list.
    j->sim().broken = true;
    physics_.world().Destroy(j);
  }
}

}  // namespace engine

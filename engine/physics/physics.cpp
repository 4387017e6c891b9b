/*
 * Runs the physics step and keeps game transforms and Bullet bodies in agreement. A step applies
 * pending changes, pulls moved transforms into Bullet, runs the substeps, pushes the results back
 * and then delivers contacts. Version numbers on the transforms tell moves made by game code from
 * those written here, so pulling must come before the substeps and pushing after them. Bodies,
 * colliders and joints are managed by the builder, wheels by the wheel set; the static functions
 * reach the instance of the current world.
 */
#include "engine/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/assert.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/body_builder.h"
#include "engine/physics/detail/bullet_block_pool.h"
#include "engine/physics/detail/bullet_convert.h"
#include "engine/physics/detail/bullet_world.h"
#include "engine/physics/detail/contact_tracker.h"
#include "engine/physics/detail/sim_state.h"
#include "engine/physics/detail/wheel_set.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

namespace {

btTransform ObjectPose(const Transform& t) { return bt::Pose(t.position(), t.rotation()); }

// Decides what the probe of a fast body may hit: not the body itself or its own colliders, no
// triggers, and nothing on a layer that the body's layer ignores.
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
    // A body without compound colliders does not stop the probe.
    if (b->body && b->body->compoundColliders().empty()) return false;
    return physics->LayersCollide(LayerOf(*a), LayerOf(*b));
  }
};

}  // namespace

// The builder and the contact tracker are handed parts of bullet_, so bullet_ must stay declared
// ahead of them in the class.
Physics::Physics(World& world)
    : world_(world),
      bullet_(std::make_unique<BulletWorld>(*this)),
      builder_(std::make_unique<BodyBuilder>(*this, *bullet_)),
      contacts_(std::make_unique<ContactTracker>(bullet_->dispatcher())),
      wheels_(std::make_unique<WheelSet>(*this)) {
  // Bit y of collisionMask_[x] says that layers x and y collide; at the start all of them do.
  for (auto& m : collisionMask_) m = 0xFFFFFFFFu;
  bullet_->world().setGravity(bt::ToBt(gravity_));
}

// The builder is destroyed first, while the Bullet world and the wheel set it may refer to still
// exist.
Physics::~Physics() {
  builder_.reset();
  wheels_->Clear();
}

std::size_t Physics::bodyCount() const { return builder_->bodies().size(); }
std::uint64_t Physics::meshContactSearches() const { return bullet_->clearance().searched(); }
std::uint64_t Physics::meshContactSearchesSkipped() const { return bullet_->clearance().skipped(); }
std::uint64_t Physics::bulletHeapAllocations() { return bullet_block_pool::HeapAllocations(); }

// The version counts additions and removals of bodies and of wheels alike; colliders and joints
// leave it unchanged.
void Physics::AddBody(Rigidbody* rb) {
  ++bodiesVersion_;
  builder_->AddBody(rb);
}
void Physics::RemoveBody(Rigidbody* rb) {
  ++bodiesVersion_;
  builder_->RemoveBody(rb);
}
void Physics::AddCollider(Collider* c) { builder_->AddCollider(c); }
// Contacts are forgotten before the builder lets go of the collider. An unregistered collider is
// ignored, so a second removal does no harm.
void Physics::RemoveCollider(Collider* c) {
  if (!c->sim().registered) return;
  contacts_->Forget(c);
  builder_->RemoveCollider(c);
}
void Physics::AddJoint(Joint* j) { builder_->AddJoint(j); }
void Physics::RemoveJoint(Joint* j) { builder_->RemoveJoint(j); }
void Physics::AddWheel(WheelCollider* w) {
  ++bodiesVersion_;
  wheels_->Add(w);
}
void Physics::RemoveWheel(WheelCollider* w) {
  ++bodiesVersion_;
  wheels_->Remove(w);
}
void Physics::MarkDirty() { builder_->MarkDirty(); }
void Physics::Flush() { builder_->Flush(); }

bool Physics::Cast(const math::Vector3& origin, const math::Vector3& direction, float maxDistance,
                   std::uint32_t layerMask, RaycastHit& hit) {
  return bullet_->Cast(origin, direction, maxDistance, layerMask, hit);
}

// The flush applies pending changes first, so the ray meets objects added since the last step. The
// member Cast does not flush.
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

// Setting the world's gravity in Bullet also overwrites that of its bodies, so those that do not
// use gravity are set back to zero.
void Physics::SetGravityVector(const math::Vector3& g) {
  gravity_ = g;
  bullet_->world().setGravity(bt::ToBt(g));
  for (Rigidbody* rb : builder_->bodies())
    if (rb->sim().body && !rb->useGravity) rb->sim().body->setGravity(btVector3(0, 0, 0));
}

void Physics::SetIgnoreLayerCollision(int a, int b, bool ignore) {
  TORBAKK_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32, "layers are 0..31");
  // Layers are checked here as well as in the assertion, because they index the mask array and a
  // shift by 32 or more is undefined.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Log::Error("IgnoreLayerCollision: layers must be 0..31 (got {}, {})", a, b);
    return;
  }
  // Both directions are written to keep the table symmetric: ignoring 3 and 5 clears bit 5 of mask
  // 3 and bit 3 of mask 5.
  auto set = [&](int x, int y) {
    if (ignore)
      collisionMask_[x] &= ~(1u << y);
    else
      collisionMask_[x] |= 1u << y;
  };
  set(a, b);
  set(b, a);
  // Existing pairs between those layers must be filtered again.
  builder_->RefilterAll();
}

// Layers out of range are reported as not ignored.
bool Physics::IgnoresLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return !LayersCollide(a, b);
}

void Physics::AddDebugLine(const math::Vector3& from, const math::Vector3& to, const math::Color& color) {
  if (debugDraw_) debugLines_.push_back({from, to, color});
}

// Advances the simulation by dt seconds. The order matters: shapes and bodies are rebuilt before
// poses are pulled, and wheels are prepared once both are current.
void Physics::OnPhysicsStep(float dt) {
  const auto started = std::chrono::steady_clock::now();
  // The destructor adds the elapsed time on whichever path the function is left, including the
  // early return.
  struct Timer {
    std::chrono::steady_clock::time_point start;
    double& total;
    ~Timer() {
      total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  } timer{started, stepMillisecondsThisFrame_};
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0)) return;
  builder_->DetectChanges();
  // Comparing the count before and after shows whether the flush did any work, which saves a
  // second pass of DetectChanges when it did not.
  const std::uint64_t flushes = builder_->flushes();
  Flush();
  if (builder_->flushes() != flushes) builder_->DetectChanges();  // settings of bodies built just now
  if (debugDraw_) debugLines_.clear();
  PullTransforms();
  wheels_->Prepare(builder_->joints(), dt);
  // With dt = 0.02 and 4 substeps, h is 0.005 and the fractions passed on are 0.25, 0.5, 0.75 and
  // 1. The last is exactly 1, so kinematic bodies arrive at their targets.
  const int n = std::clamp(substeps, 1, 16);
  const float h = dt / static_cast<float>(n);
  contacts_->BeginStep();
  stepping_ = true;
  for (int i = 0; i < n; ++i) {
    lastSubstep_ = i == n - 1;
    Substep(h, static_cast<float>(i + 1) / static_cast<float>(n), i);
  }
  stepping_ = false;
  bullet_->EndStep();
  // Forces gathered for the step act in all its substeps, so they are cleared here and not inside
  // the loop.
  for (Rigidbody* rb : builder_->bodies()) rb->sim().force = rb->sim().torque = {};
  builder_->CheckJoints();
  PushTransforms();
  if (debugDraw_) bullet_->world().debugDrawWorld();
  // Contacts go out last, when the transforms already show the new poses and stepping_ is off.
  contacts_->Deliver();
}

// Takes over poses that game code changed since the last sync, found by comparing a transform's
// version with syncedVersion. Kinematic bodies get a start and a target for the substeps; others
// are teleported.
void Physics::PullTransforms() {
  for (Rigidbody* rb : builder_->bodies()) {
    if (!rb->sim().body) continue;
    btRigidBody& b = *rb->sim().body;
    const Transform& t = rb->transform();
    std::uint64_t v = t.version();
    const btTransform& now = b.getWorldTransform();
    if (rb->isKinematic()) {
      rb->sim().kinFrom = bt::FromBt(now.getOrigin());
      rb->sim().kinFromRot = bt::FromBt(now.getRotation());
      // The target starts from the transform if it was changed, else from the body's present pose;
      // a requested move position or rotation then overrides it.
      math::Vector3 objPos = v != rb->sim().syncedVersion ? t.position() : rb->position();
      math::Quaternion objRot = v != rb->sim().syncedVersion ? t.rotation() : rb->rotation();
      if (rb->sim().movePositionSet) objPos = rb->sim().movePosition;
      if (rb->sim().moveRotationSet) objRot = rb->sim().moveRotation;
      rb->sim().kinToRot = objRot.normalized();
      // Bullet places a body by its centre of mass, so the target is shifted: an object at (1, 0,
      // 0), unrotated, with its centre at (0, 0.5, 0) goes to (1, 0.5, 0).
      rb->sim().kinTo = objPos + rb->sim().kinToRot * rb->sim().centerOfMass;
      rb->sim().hasMoveTarget = true;
    } else if (v != rb->sim().syncedVersion) {
      // Moved by game code: teleport, keeping the velocity.
      btTransform pose = ObjectPose(t) * Translation(rb->sim().centerOfMass);
      // A pose with NaN or infinity must not reach Bullet; the transform is put back to the body's
      // pose instead.
      if (bt::Finite(pose.getOrigin()) && std::isfinite(pose.getRotation().length())) {
        b.setWorldTransform(pose);
        b.setInterpolationWorldTransform(pose);
        if (rb->sim().parked && !b.isActive())
          bullet_->world().updateSingleAabb(&b);  // moved asleep: only its bounds follow
        else
          b.activate(true);
      } else {
        Log::Error("Rigidbody on '{}' was moved to an invalid pose; kept where it was",
                   rb->gameObject().Path());
        rb->transform().SetPositionAndRotation(rb->position(), rb->rotation());
        // The version is read again after the correction, so that this write does not count as a
        // new move.
        v = rb->transform().version();
      }
    }
    rb->sim().syncedVersion = v;
    // Saved once per step, this is the pose GuardBodies falls back to if a later substep goes
    // wrong.
    rb->sim().lastGoodPosition = bt::FromBt(b.getWorldTransform().getOrigin());
    rb->sim().lastGoodRotation = bt::FromBt(b.getWorldTransform().getRotation());
  }
  for (Collider* c : builder_->colliders()) {
    if (!c->sim().object) continue;
    const Transform& t = c->transform();
    // A trigger on a body is stored relative to it, and Substep multiplies the body's pose back
    // in. With the body at x = 10 and the trigger at 12, the stored 2 puts the trigger at 13 once
    // the body reaches 11.
    if (Rigidbody* rb = c->sim().owner.get(); c->isTrigger && rb && rb->sim().body) {
      btTransform rel =
          rb->sim().body->getWorldTransform().inverse() * ObjectPose(t) * Translation(c->sim().offset);
      c->sim().riderPos = bt::FromBt(rel.getOrigin());
      c->sim().riderRot = bt::FromBt(rel.getRotation());
      continue;
    }
    std::uint64_t v = t.version();
    if (v == c->sim().syncedVersion) continue;
    if (t.lossyScale() != c->sim().builtScale) builder_->MarkDirty();  // reshaped at the next flush
    c->sim().object->setWorldTransform(ObjectPose(t) * Translation(c->sim().offset));
    bullet_->world().updateSingleAabb(c->sim().object.get());
    c->sim().syncedVersion = v;
  }
}

// Kinematic bodies and triggers are placed first, then wheels and gathered forces act, then Bullet
// steps. The sweep follows as it needs the poses before and after, and the guard runs last to
// check its result too.
void Physics::Substep(float h, float fraction, int index) {
  for (Rigidbody* rb : builder_->bodies()) {
    if (!rb->sim().body) continue;
    btRigidBody& b = *rb->sim().body;
    if (rb->isKinematic() && rb->sim().hasMoveTarget) {
      // Interpolating from the start of the step, not from the previous substep, keeps rounding
      // errors from adding up.
      math::Vector3 p = math::Vector3::LerpUnclamped(rb->sim().kinFrom, rb->sim().kinTo, fraction);
      math::Quaternion q = math::Quaternion::Slerp(rb->sim().kinFromRot, rb->sim().kinToRot, fraction);
      b.setWorldTransform(bt::Pose(p, q));
    }
  }
  for (Collider* c : builder_->colliders()) {
    if (!c->sim().object || !c->isTrigger) continue;
    Rigidbody* rb = c->sim().owner.get();
    if (!rb || !rb->sim().body) {
      bullet_->KeepStanding(c->sim().object.get());
      continue;
    }
    // A rider's bounds follow its body: Bullet refreshes them.
    if (c->sim().object->getActivationState() == ISLAND_SLEEPING)
      c->sim().object->forceActivationState(ACTIVE_TAG);
    c->sim().object->setWorldTransform(rb->sim().body->getWorldTransform() *
                                       bt::Pose(c->sim().riderPos, c->sim().riderRot));
  }
  wheels_->Substep(h);
  for (Rigidbody* rb : builder_->bodies()) {
    if (!rb->sim().body) continue;
    if (rb->sim().appliedConstraints > 0) {
      // Frozen axes also ignore velocities written directly.
      btRigidBody& b = *rb->sim().body;
      // The factor is 0 on a frozen axis and 1 on a free one: a velocity of (3, 1, 2) with y
      // frozen becomes (3, 0, 2).
      b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
      b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
    }
    if (!rb->isKinematic()) {
      RigidbodyState& s = rb->sim();
      if (s.force.sqrMagnitude() > 0) s.body->applyCentralForce(bt::ToBt(s.force));
      if (s.torque.sqrMagnitude() > 0) s.body->applyTorque(bt::ToBt(s.torque));
    }
    // These are taken after the wheels have run and before Bullet steps; the position is where
    // SweepFastBodies starts its probe.
    rb->sim().stepStartVelocity = bt::FromBt(rb->sim().body->getLinearVelocity());
    rb->sim().stepStartAngular = bt::FromBt(rb->sim().body->getAngularVelocity());
    rb->sim().substepStartPosition = bt::FromBt(rb->sim().body->getCenterOfMassPosition());
  }
  bullet_->Step(h);
  SweepFastBodies();
  // The flag is true for the first and the last substep: 0 and 3 out of four, or the single one
  // when there is no other.
  contacts_->Gather(index, index == 0 || lastSubstep_);
  GuardBodies();
}

// Keeps fast bodies from passing through thin objects by sweeping a sphere along the centre's path
// in this substep. Bodies with no sweep radius, kinematic ones and sleeping ones are left out.
void Physics::SweepFastBodies() {
  for (Rigidbody* rb : builder_->bodies()) {
    if (!rb->sim().body || rb->isKinematic() || rb->sim().sweepRadius <= 0 || !rb->sim().body->isActive())
      continue;
    btRigidBody& b = *rb->sim().body;
    btVector3 from = bt::ToBt(rb->sim().substepStartPosition), to = b.getCenterOfMassPosition();
    btVector3 travel = to - from;
    // Squared lengths are compared to avoid a root: with a threshold of 0.5 m, a move of 0.4 m
    // gives 0.16 < 0.25 and is skipped.
    if (travel.length2() < rb->sim().sweepTravel * rb->sim().sweepTravel) continue;
    btSphereShape probe(rb->sim().sweepRadius);
    SweepCallback cb(from, to, &b, this);
    btTransform t0(btQuaternion::getIdentity(), from), t1(btQuaternion::getIdentity(), to);
    bullet_->world().convexSweepTest(&probe, t0, t1, cb, 0.0f);
    // A probe touching something at the start is in a contact the solver already holds.
    if (!cb.hasHit() || cb.m_closestHitFraction >= 1 || cb.m_closestHitFraction <= 0) continue;
    // Stop at the surface and drop the speed into it; the next substep resolves the contact.
    btVector3 n = cb.m_hitNormalWorld.normalized();
    btTransform t = b.getWorldTransform();
    // The centre goes back to the point of touch plus 1 cm along the normal. Moving from x = 0 to
    // 2 with a hit at 0.5 and normal (-1, 0, 0), it ends at 0.99.
    t.setOrigin(from + travel * cb.m_closestHitFraction + n * 0.01f);
    b.setWorldTransform(t);
    b.setInterpolationWorldTransform(t);
    btVector3 v = b.getLinearVelocity();
    btScalar into = v.dot(n);
    // Motion along the surface is kept: (20, 0, 3) against the normal (-1, 0, 0) has into = -20
    // and becomes (0, 0, 3). A body already moving away keeps its velocity.
    if (into < 0) b.setLinearVelocity(v - n * into);
  }
}

// Resets a body whose pose or speed is no longer finite, or whose speed or spin exceeds its limit.
void Physics::GuardBodies() {
  for (Rigidbody* rb : builder_->bodies()) {
    // A sleeping body did not move in the substep; it is looked at again once it wakes.
    if (!rb->sim().body || rb->isKinematic() || !rb->sim().body->isActive()) continue;
    btRigidBody& b = *rb->sim().body;
    const btTransform& t = b.getWorldTransform();
    btScalar v = b.getLinearVelocity().length(), w = b.getAngularVelocity().length();
    // NaN fails these tests, so the body counts as bad without a case of its own.
    bool ok = bt::Finite(t.getOrigin()) && std::isfinite(v) && std::isfinite(w) && v <= maxLinearSpeed &&
              w <= maxAngularSpeed && std::isfinite(t.getRotation().length());
    if (ok) continue;
    Log::Error(
        "Rigidbody on '{}' reached an invalid state (speed {} m/s, spin {} rad/s); reset to its last good "
        "pose",
        rb->gameObject().Path(), v, w);
    // The body restarts at rest from its pose at the start of the step; leftover forces are
    // cleared so they do not push it again.
    btTransform good = bt::Pose(rb->sim().lastGoodPosition, rb->sim().lastGoodRotation);
    b.setWorldTransform(good);
    b.setInterpolationWorldTransform(good);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
  }
}

// Writes the simulated poses back to the transforms and marks them as in sync.
void Physics::PushTransforms() {
  for (Rigidbody* rb : builder_->bodies()) {
    if (!rb->sim().body) continue;
    Transform& t = rb->transform();
    if (rb->isKinematic()) {
      // The transform of a kinematic body is written only when a move was requested. Clearing the
      // flags afterwards makes a request last for one step.
      if (rb->sim().movePositionSet || rb->sim().moveRotationSet)
        t.SetPositionAndRotation(rb->position(), rb->rotation());
      rb->sim().movePositionSet = rb->sim().moveRotationSet = false;
      rb->sim().hasMoveTarget = false;
      continue;
    }
    // A sleeping body whose transform was not touched has nothing new to write.
    if (rb->IsSleeping() && rb->sim().syncedVersion == t.version()) continue;
    t.SetPositionAndRotation(rb->position(), rb->rotation());
  }
  // Writing a parent moves its children: every body counts as in sync now.
  for (Rigidbody* rb : builder_->bodies()) rb->sim().syncedVersion = rb->transform().version();
  // Triggers keep their old version here, so a standing one carried along by a parent is placed
  // again in the next PullTransforms.
  for (Collider* c : builder_->colliders())
    if (c->sim().object && !c->isTrigger) c->sim().syncedVersion = c->transform().version();
}

}  // namespace engine

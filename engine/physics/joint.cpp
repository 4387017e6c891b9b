/*
 * Ties a joint component to the physics world of its game world. Enabling registers the joint
 * there and disabling, destroying or deleting it takes it out again; the state object made in the
 * constructor holds the registration flag that guards those removals, along with the built
 * constraint and the broken mark.
 */
#include "engine/physics/joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/detail/sim_state.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
const auto kReg = ComponentType<Joint>("Joint")
                      .Field("connectedBody", &Joint::connectedBody)
                      .Field("kind", &Joint::kind)
                      .Field("anchor", &Joint::anchor)
                      .Field("connectedAnchor", &Joint::connectedAnchor)
                      .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
                      .Field("axis", &Joint::axis)
                      .Field("pitchLimit", &Joint::pitchLimit)
                      .Field("rollLimit", &Joint::rollLimit)
                      .Field("minAngle", &Joint::minAngle)
                      .Field("maxAngle", &Joint::maxAngle)
                      .Field("breakForce", &Joint::breakForce)
                      .Field("enableCollision", &Joint::enableCollision);
}  // namespace

Joint::Joint() : sim_(std::make_unique<JointState>()) {}

// Physics is looked up with Find and tested for null, since it may already be gone when the joint
// is deleted.
Joint::~Joint() {
  if (sim_->registered)
    if (auto* p = gameObject().world().Find<Physics>()) p->RemoveJoint(this);
}

// A body on the joint's own object wins over one on a parent.
Rigidbody* Joint::body() const {
  if (auto* rb = GetComponent<Rigidbody>()) return rb;
  return GetComponentInParent<Rigidbody>();
}

// Null is accepted. Clearing the broken mark gives a broken joint a fresh start, and a registered
// joint asks for a rebuild.
void Joint::SetConnectedBody(Rigidbody* rb) {
  connectedBody = rb;
  if (rb) sim_->wasConnected = true;
  sim_->broken = false;
  sim_->warnedMissing = false;
  if (sim_->registered) world().Get<Physics>().MarkDirty();
}

bool Joint::active() const { return sim_->constraint != nullptr; }
bool Joint::broken() const { return sim_->broken; }

void Joint::OnEnable() { world().Get<Physics>().AddJoint(this); }

void Joint::OnDisable() {
  if (sim_->registered)
    if (auto* p = world().Find<Physics>()) p->RemoveJoint(this);
}

void Joint::OnDestroy() { OnDisable(); }

}  // namespace engine

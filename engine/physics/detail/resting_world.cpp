#include "engine/physics/detail/resting_world.h"

#include <cstring>

namespace engine {

namespace {

// Room for a busy scene's dynamic bodies, so a body joining mid-run does not allocate.
constexpr std::size_t kTypicalBodies = 256;

bool SameBits(const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Exactly +0 on every axis: damping leaves it so, bit for bit.
bool Zero(const btVector3& v) {
  const btVector3 zero(0, 0, 0);
  return std::memcmp(&v, &zero, sizeof(btScalar) * 3) == 0;
}

}  // namespace

RestingWorld::RestingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                           btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  predicted_.reserve(kTypicalBodies);
}

void RestingWorld::predictUnconstraintMotion(btScalar timeStep) {
  // As Bullet's own, but for the bodies whose prediction would come out as last time: asleep,
  // still (damping keeps a zero velocity zero), not moved, the interpolation pose untouched since
  // it was predicted, and the last prediction made from the same pose without velocity.
  if (predicted_.size() < static_cast<std::size_t>(m_nonStaticRigidBodies.size()))
    predicted_.resize(m_nonStaticRigidBodies.size());
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    Predicted& p = predicted_[i];
    const bool still = Zero(body->getLinearVelocity()) && Zero(body->getAngularVelocity());
    if (keepResting && p.body == body && p.still && still && !body->isActive() && p.step == timeStep &&
        SameBits(p.from, body->getWorldTransform()) &&
        SameBits(p.to, body->getInterpolationWorldTransform())) {
      ++kept_;
      continue;
    }
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    p.body = body;
    p.step = timeStep;
    p.from = body->getWorldTransform();
    p.to = body->getInterpolationWorldTransform();
    p.still = Zero(body->getLinearVelocity()) && Zero(body->getAngularVelocity());
  }
}

}  // namespace engine

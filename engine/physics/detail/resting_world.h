#pragma once
// Bullet's dynamics world, but a body that sleeps where its motion was last predicted is not
// predicted again: Bullet damps and integrates every dynamic body in every substep, asleep or
// not, and a sleeping body (no velocity, not moved since) comes out where it was, to the bit. A
// prop resting on the road costs nothing until something wakes or moves it. Private to the
// physics module.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace engine {

class RestingWorld : public btDiscreteDynamicsWorld {
 public:
  RestingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
               btCollisionConfiguration* config);

  // Off only to compare: every body is predicted, as Bullet does.
  bool keepResting = true;
  // Predictions passed over since the start, for tests and benchmarks.
  std::uint64_t kept() const { return kept_; }

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;

 private:
  // The last prediction of the body at the same place in the list of dynamic bodies.
  struct Predicted {
    const btRigidBody* body = nullptr;
    btScalar step = 0;
    btTransform from, to;  // the body's pose, and where the prediction put it
    bool still = false;    // made with no velocity
  };
  std::vector<Predicted> predicted_;
  std::uint64_t kept_ = 0;
};

}  // namespace engine

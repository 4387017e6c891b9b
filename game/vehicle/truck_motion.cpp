/*
 * Stateless helpers that tolerate a missing body or finish, so callers need not check first.
 */
#include "game/vehicle/truck_motion.h"

#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "game/run/finish.h"

namespace game {

using engine::math::Vector3;

void TruckMotion::BrakeHorizontal(engine::Rigidbody* body, float rate, float dt) {
  if (!body) return;
  const Vector3 v = body->velocity();
  // At rate 2 and a step of 0.02 s, 4% of the horizontal velocity goes.
  body->SetVelocity(Vector3::Lerp(v, {0, v.y, 0}, rate * dt));
}

float TruckMotion::DistanceToFinish(const Vector3& position) {
  Finish* finish = Finish::Ins();
  // Infinity makes every "closer than" test fail.
  return finish ? Vector3::Distance(position, finish->FinishPosition()) : engine::math::Mathf::Infinity;
}

}  // namespace game

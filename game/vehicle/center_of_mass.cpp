/*
 * Overrides the centre of mass of the rigidbody on the same object when the component wakes;
 * changing the fields afterwards moves nothing.
 */
#include "game/vehicle/center_of_mass.h"

#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<CenterOfMass>("CenterOfMass")
                      .Field("centerOfMass", &CenterOfMass::centerOfMass)
                      .Field("center", &CenterOfMass::center);
}  // namespace

void CenterOfMass::Awake() {
  auto* body = GetComponent<engine::Rigidbody>();
  if (!body) {
    engine::Log::Error("CenterOfMass on '{}' has no Rigidbody beside it", gameObject().Path());
    return;
  }
  // The marker's position is relative to its own parent, so it should hang directly under the
  // body.
  body->SetCenterOfMass(centerOfMass ? centerOfMass->transform().localPosition() : center);
}

}  // namespace game

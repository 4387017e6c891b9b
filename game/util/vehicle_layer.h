#pragma once
// Triggers and props react to the player's truck only. The body's object decides, so a wheel or
// bumper collider counts as the truck it is mounted on.
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace game {

inline bool IsVehicleBody(const engine::Collider& other) {
  const engine::Rigidbody* body = other.attachedRigidbody();
  const engine::GameObject& g = body ? body->gameObject() : other.gameObject();
  return g.layer() == engine::layers::Vehicle;
}

}  // namespace game

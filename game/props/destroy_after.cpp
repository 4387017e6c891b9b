/*
 * Counts the remaining time down each frame and destroys the whole game object once it falls below
 * zero.
 */
#include "game/props/destroy_after.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<DestroyAfter>("DestroyAfter").Field("time", &DestroyAfter::time);
}  // namespace

void DestroyAfter::Update() {
  time -= engine::Time::deltaTime();
  if (time < 0) engine::Destroy(&gameObject());
}

}  // namespace game

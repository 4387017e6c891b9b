/*
 * Each frame it turns the object so that its forward points away from the assigned target or,
 * without one, from a camera looked up afresh, so a camera that appears later is picked up.
 */
#include "game/camera/look_at.h"

#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "game/camera/smooth_follow.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<LookAt>("LookAt").Field("target", &LookAt::target);

// The follow camera; any main camera in scenes without one.
const engine::Transform* DefaultTarget() {
  if (SmoothFollow* f = SmoothFollow::Ins()) return &f->transform();
  if (engine::Camera* c = engine::Camera::main()) return &c->transform();
  return nullptr;
}

}  // namespace

void LookAt::Update() {
  const engine::Transform* from = target ? &target->transform() : DefaultTarget();
  // With neither a target nor a camera the last rotation stays.
  if (!from) return;
  engine::Transform& t = transform();
  t.SetRotation(
      engine::math::Quaternion::LookRotation(t.position() - from->position(), engine::math::Vector3::up()));
}

}  // namespace game

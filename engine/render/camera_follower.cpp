/*
 * Update copies the main camera's position, not its rotation, and leaves the object where it was
 * when no main camera exists.
 */
#include "engine/render/camera_follower.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace engine {

static const auto kReg =
    ComponentType<CameraFollower>("CameraFollower").Field("offset", &CameraFollower::offset);

void CameraFollower::Update() {
  if (Camera* cam = Camera::main()) transform().SetPosition(cam->transform().position() + offset);
}

}  // namespace engine

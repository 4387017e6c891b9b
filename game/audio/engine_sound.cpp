/*
 * Each frame it turns the shared vehicle state into a target pitch, then eases the assigned audio
 * source toward it, so sudden changes of state are heard as a glide.
 */
#include "game/audio/engine_sound.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "game/vehicle/vehicle.h"

namespace game {
namespace {

const auto kReg =
    engine::ComponentType<EngineSound>("EngineSound").Field("engineAudio", &EngineSound::engineAudio);

}  // namespace

void EngineSound::Update() {
  // Speed 0.8 and angle 0.2 give 1.2 + 1 - 0.2 = 2.0.
  targetPitch = std::max(1.5f * Vehicle::shared.speedNormalized + 1 - Vehicle::shared.angleYNormalized, 1.0f);
  if (Vehicle::shared.groundedNormalized < 0.1f && Vehicle::shared.ApplyForce) targetPitch += 1;
  if (engineAudio)
    engineAudio->pitch =
        engine::math::Mathf::Lerp(engineAudio->pitch, targetPitch, 6 * engine::Time::deltaTime());
}

}  // namespace game

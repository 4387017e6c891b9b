#pragma once
// A plain engine-pitch follower for trucks that carry their own engine source.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace game {

class EngineSound : public engine::Component {
 public:
  TORBAKK_COMPONENT(EngineSound)

  engine::Ref<engine::AudioSource> engineAudio;

  float TargetPitch() const { return targetPitch; }

  void Update() override;

 private:
  float targetPitch = 1;
};

}  // namespace game

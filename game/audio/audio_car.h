#pragma once
// The truck's engine loop and the hydraulic clicks of the controls. The engine pitch follows
// speed, climb, throttle and air time; it stays muted outside a live run and while the start or
// stop sound plays, so the two never overlap.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace game {

class AudioCar : public engine::Component {
 public:
  TORBAKK_COMPONENT(AudioCar)

  static constexpr float kEngineStartDelay = 0.2f;  // s after creation

  engine::Ref<engine::AudioSource> engine;  // looping
  engine::Ref<engine::AudioSource> noFuelEngine;
  engine::Ref<engine::AudioSource> startEngine;
  engine::Ref<engine::AudioSource> stopEngine;
  engine::Ref<engine::AudioSource> hyd1;
  engine::Ref<engine::AudioSource> hyd2;
  engine::Ref<engine::AudioSource> hyd3;
  engine::Ref<engine::AudioSource> hyd4;
  float basePitch = 0.7f;
  float pitchInterval = 0.85f;
  float volumeFactor1 = 1;

  static AudioCar* Ins() { return engine::InstanceOf(ins_); }

  // One of the four hydraulic clicks, at random.
  void Hyd();
  // The pitch the engine eases toward this frame.
  float TargetPitch() const { return targetPitch; }
  bool EngineMuted() const { return engineMute; }

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::AudioSource> eng;
  float targetPitch = 1;
  bool engineMute = false;
  float engineVolTarget = 0;
  float throttlePitch = 0;

  static inline engine::Ref<AudioCar> ins_;
  friend struct AudioCarStatics;
};

}  // namespace game

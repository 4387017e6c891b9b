#pragma once
// A CPU particle emitter of simple billboards. Particles live in world space in a fixed-size
// pool (allocated when the capacity changes, never per frame); the renderer reads particles().
// Emission is a cone around the object's forward; speed and size follow the object's lossy
// scale (its largest axis), so scaling an effect's object scales the effect. The quality level's
// particle scale thins the rate and the bursts.
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"
#include "engine/math/random.h"
#include "engine/math/vector3.h"

namespace engine {

struct Particle {
  math::Vector3 position;
  math::Vector3 velocity;
  float size = 1;  // world units, scale applied
  math::Color color;
  float age = 0;
  float lifetime = 1;
  float baseSize = 1;  // before scale
};

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 0;
};

class ParticleSystem : public Component {
 public:
  TORBAKK_COMPONENT(ParticleSystem)
  static constexpr float kGravity = -9.81f;

  bool enableEmission = true;
  float rateOverTime = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  math::Color startColor = math::Color::white();
  // Colour over life: multiplies startColor, from the first colour at birth to the second at death.
  math::Color colorOverLifetimeFrom = math::Color::white();
  math::Color colorOverLifetimeTo = math::Color::white();
  float gravityModifier = 0;
  // Content may ask for at most this many: each particle is allocated up front.
  static constexpr int kMaxParticlesCap = 100000;
  int maxParticles = 1000;
  bool looping = true;
  float duration = 5;  // seconds per cycle
  bool playOnAwake = true;
  float shapeAngle = 25;  // cone half-angle in degrees; 0 emits straight along forward
  // Non-zero: particles start anywhere in this box around the object (weather), not at its centre.
  math::Vector3 shapeBox{};
  // Particles nearer the camera than this (m) fade out, so weather passing the lens does not show
  // as big blobs; 0: never.
  float nearFadeDistance = 0;

  void Play();
  // Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  void Clear() { count_ = 0; }
  // Playing: emitting, or a finished non-looping cycle whose particles are still alive.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && !cycleDone_; }
  // Emits n particles now, playing or not (beyond maxParticles they are dropped).
  void Emit(int n);

  std::span<const Particle> particles() const { return {pool_.data(), count_}; }
  int particleCount() const { return static_cast<int>(count_); }
  float time() const { return static_cast<float>(cycleTime_); }
  // A burst of `count` at the quality level's particle density (at least one while both are > 0).
  static int BurstCount(int count, float density);
  // How much of a particle `distance` m from the camera shows, 0..1.
  float NearFade(float distance) const;
  // The scale factor applied to speed and size.
  float scaleFactor() const;

  void Awake() override;
  // Listed while enabled (EnabledList), for the renderer's billboards.
  void OnAttach() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void EnsureCapacity();
  void Spawn(float scale);

  std::vector<Particle> pool_;
  std::size_t count_ = 0;
  bool playing_ = false;
  bool cycleDone_ = false;
  double cycleTime_ = 0;
  double emitDebt_ = 0;  // fractional particles owed by rateOverTime
  std::vector<bool> burstFired_;
  math::Random random_{0x5EED};
};

}  // namespace engine

/*
 * Simulates particles in a packed pool and emits new ones from a steady rate and from timed
 * bursts. The first count_ entries of pool_ are the live particles, and the rest are free room.
 * Play resets the cycle clock, the emission debt and the burst marks. Update then ages and moves
 * what is alive before it emits, so a new particle is first seen at age 0. Update and Emit both
 * add particles through Spawn, which drops them once the pool is full.
 */
#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/enabled_list.h"
#include "engine/core/world.h"

namespace engine {

namespace {
void from_json(const nlohmann::json& j, ParticleBurst& b) {
  b.time = j.value("time", 0.0f);
  b.count = j.value("count", 0);
}

const auto kReg =
    ComponentType<ParticleSystem>("ParticleSystem")
        .Field("enableEmission", &ParticleSystem::enableEmission)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Custom("bursts",
                [](ParticleSystem& p, const nlohmann::json& v, LoadContext& ctx) {
                  if (!v.is_array()) ctx.Fail("expected an array of {\"time\", \"count\"}");
                  // The loaded list replaces the one already there instead of adding to it.
                  p.bursts.clear();
                  for (auto& b : v) {
                    if (!b.is_object()) ctx.Fail("expected {\"time\", \"count\"}");
                    ParticleBurst burst;
                    from_json(b, burst);
                    p.bursts.push_back(burst);
                  }
                })
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("colorOverLifetimeFrom", &ParticleSystem::colorOverLifetimeFrom)
        .Field("colorOverLifetimeTo", &ParticleSystem::colorOverLifetimeTo)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("maxParticles", &ParticleSystem::maxParticles, 0, ParticleSystem::kMaxParticlesCap)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeBox", &ParticleSystem::shapeBox)
        .Field("nearFadeDistance", &ParticleSystem::nearFadeDistance);
}  // namespace

float ParticleSystem::NearFade(float distance) const {
  if (nearFadeDistance <= 0) return 1;
  // Squaring makes the fade stronger close to the camera than a straight line would: with a fade
  // distance of 2, a particle at 1 gives t = 0.5 and shows at 0.25.
  const float t = std::clamp(distance / nearFadeDistance, 0.0f, 1.0f);
  return t * t;
}

float ParticleSystem::scaleFactor() const {
  const math::Vector3 s = transform().lossyScale();
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

void ParticleSystem::EnsureCapacity() {
  const auto cap = static_cast<std::size_t>(std::max(maxParticles, 0));
  if (pool_.size() == cap) return;
  pool_.resize(cap);
  // A smaller pool cuts off the particles past its end: going from 1000 to 200 with 500 alive
  // leaves 200. A negative maxParticles counts as 0.
  count_ = std::min(count_, cap);
}

void ParticleSystem::Play() {
  EnsureCapacity();
  // A finished cycle whose particles are still alive passes this test and starts again. Those
  // particles stay, as count_ is not touched.
  if (playing_ && !cycleDone_) return;  // already running: keep its cycle
  playing_ = true;
  cycleDone_ = false;
  cycleTime_ = 0;
  emitDebt_ = 0;
  burstFired_.assign(bursts.size(), false);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  cycleDone_ = false;
  if (clear) Clear();
}

// The pool and the burst marks are made with the object, so an effect that first plays mid-run
// (landing sparks) does not allocate in that frame.
void ParticleSystem::Awake() {
  EnsureCapacity();
  burstFired_.assign(bursts.size(), false);
}

void ParticleSystem::OnAttach() { EnabledList<ParticleSystem>::Prepare(this); }

void ParticleSystem::OnEnable() {
  EnabledList<ParticleSystem>::Add(this);
  // Runs at every enabling. OnDisable leaves playing_ alone, so a system disabled in mid-cycle
  // goes on from where it was.
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { EnabledList<ParticleSystem>::Remove(this); }

void ParticleSystem::Spawn(float scale) {
  if (count_ >= pool_.size()) return;
  Particle& p = pool_[count_++];
  const float theta = random_.Range(0.0f, std::max(shapeAngle, 0.0f)) * std::numbers::pi_v<float> / 180;
  const float phi = random_.Range(0.0f, 2 * std::numbers::pi_v<float>);
  // A unit vector around +z, so the speed below is exactly startSpeed times the scale. With theta
  // 0 it is (0, 0, 1), straight along forward.
  const math::Vector3 local{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                            std::cos(theta)};
  p.position = transform().position();
  if (shapeBox.x > 0 || shapeBox.y > 0 || shapeBox.z > 0)
    p.position = transform().TransformPoint({random_.Range(-0.5f, 0.5f) * shapeBox.x,
                                             random_.Range(-0.5f, 0.5f) * shapeBox.y,
                                             random_.Range(-0.5f, 0.5f) * shapeBox.z});
  p.velocity = transform().TransformDirection(local) * (startSpeed * scale);
  p.baseSize = startSize;
  p.size = startSize * scale;
  p.age = 0;
  // Kept above zero so that age / lifetime has a non-zero divisor.
  p.lifetime = std::max(startLifetime, 1e-4f);
  p.color = startColor * colorOverLifetimeFrom;
}

int ParticleSystem::BurstCount(int count, float density) {
  if (count <= 0 || density <= 0) return 0;
  // Halves round away from zero: 5 at density 0.5 is 2.5 and gives 3. A single particle at 0.1
  // rounds to 0 and is raised to 1, so a thinned burst does not vanish.
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(count) * density)));
}

void ParticleSystem::Emit(int n) {
  EnsureCapacity();
  const float scale = scaleFactor();
  for (int i = 0; i < n; ++i) Spawn(scale);
}

void ParticleSystem::Update() {
  const float dt = world().time().deltaTime;
  if (dt <= 0) return;

  EnsureCapacity();
  const float scale = scaleFactor();
  // kGravity is negative, so a positive modifier pulls down: with modifier 1 and dt 0.02,
  // velocity.y changes by about -0.196.
  const float fall = kGravity * gravityModifier * dt;

  // Age, move and colour; dead particles swap with the last live one.
  for (std::size_t i = 0; i < count_;) {
    Particle& p = pool_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The index does not advance, so the particle moved into this slot is also aged in this
      // frame.
      p = pool_[--count_];
      continue;
    }
    p.velocity.y += fall;
    p.position = p.position + p.velocity * dt;
    p.size = p.baseSize * scale;
    p.color = startColor * math::Color::Lerp(colorOverLifetimeFrom, colorOverLifetimeTo, p.age / p.lifetime);
    ++i;
  }

  // Tested only after the loop above, so live particles keep moving and dying after Stop.
  if (!playing_) return;
  if (cycleDone_) {
    if (count_ == 0) playing_ = false;
    return;
  }
  const double cycle = std::max(duration, 0.01f);
  double t = cycleTime_ + dt;
  // The quality level thins every effect alike.
  const float density = std::clamp(world().quality().particleScale, 0.0f, 1.0f);
  if (enableEmission) {
    // The fraction carries over between frames. At 10 per second and dt 0.016 each frame adds
    // 0.16; the seventh reaches 1.12, spawns one and keeps 0.12.
    emitDebt_ += static_cast<double>(std::max(rateOverTime, 0.0f) * density) * dt;
    const auto n = static_cast<int>(emitDebt_);
    emitDebt_ -= n;
    for (int k = 0; k < n; ++k) Spawn(scale);
  }
  // Bursts of this cycle (and of the next when the frame crosses the cycle end).
  for (int pass = 0; pass < 2; ++pass) {
    // With a cycle of 5, a clock at 4.9 and dt 0.2, t is 5.1: the first pass fires bursts up to 5,
    // then t becomes 0.1 and the second pass fires the next cycle's bursts up to there.
    const double until = std::min(t, cycle);
    if (burstFired_.size() != bursts.size()) burstFired_.assign(bursts.size(), false);
    for (std::size_t b = 0; b < bursts.size(); ++b) {
      if (burstFired_[b] || bursts[b].time > until) continue;
      // Marked even while emission is off, so switching it on later in the cycle does not release
      // bursts whose time has passed.
      burstFired_[b] = true;
      if (enableEmission)
        for (int k = 0, n = BurstCount(bursts[b].count, density); k < n; ++k) Spawn(scale);
    }
    if (t < cycle) break;
    if (!looping) {
      cycleDone_ = true;
      // The clock is held at the cycle's end, so time() does not run past it.
      t = cycle;
      break;
    }
    t -= cycle;
    burstFired_.assign(bursts.size(), false);
  }
  cycleTime_ = t;
}

}  // namespace engine

/*
 * Drives a single particle emitter through fixed 0.1 s frames and checks its particle count,
 * playing state and the particles themselves. Tests set public fields on the component, run some
 * simulated time and compare with values worked out by hand, with tolerances where the result
 * depends on frame steps. Emission by rate, bursts and direct Emit calls are covered, along with
 * stopping, the pool limit, gravity, colour, scale and cone spread.
 */
#include "engine/fx/particle_system.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/support/recorder.h"

using namespace engine;
using testsupport::Frames;

namespace {

// A world with one emitter at the origin facing +Z; tests set its fields and step 0.1 s frames.
class Particles : public ::testing::Test {
 protected:
  // A zero angle sends particles straight along forward, and a lifetime of 100 s outlasts the
  // tests that do not set their own, so counts change only through emission or an explicit clear.
  Particles() {
    ps = GameObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->shapeAngle = 0;
    ps->startLifetime = 100;
  }
  // Adding 0.5 before the cast rounds to the nearest frame count instead of truncating: 1.05 s
  // gives 11 frames.
  void Run(double seconds) { Frames(w, static_cast<int>(seconds * 10 + 0.5), 0.1); }
  World w;
  ParticleSystem* ps = nullptr;
};

TEST_F(Particles, EmitsAtItsRateAndEachDiesAfterItsLifetime) {
  ps->rateOverTime = 10;
  ps->startLifetime = 0.5f;
  Run(1);
  EXPECT_NEAR(ps->particleCount(), 5, 1) << "steady state: rate x lifetime";
  ps->enableEmission = false;
  EXPECT_TRUE(ps->isPlaying());
  // Slightly longer than the 0.5 s lifetime, so even the last particle emitted is gone.
  Run(0.6);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->enableEmission = true;
  ps->startLifetime = 100;
  Run(2);
  EXPECT_NEAR(ps->particleCount(), 20, 1);
}

TEST_F(Particles, BurstsFireOncePerCycle) {
  ps->rateOverTime = 0;
  ps->duration = 1;
  ps->bursts = {{0, 30}, {0.5f, 5}};
  // The emitter plays without being asked, so it is stopped and played again to begin a cycle with
  // the bursts in place.
  ps->Stop();
  ps->Play();
  Run(0.1);
  EXPECT_EQ(ps->particleCount(), 30);
  Run(0.5);
  EXPECT_EQ(ps->particleCount(), 35);
  Run(0.5);  // into the second cycle
  // The run is now at 1.1 s, so the burst at time 0 has fired twice and the one at 0.5 s once: 30
  // + 5 + 30.
  EXPECT_EQ(ps->particleCount(), 65);
}

TEST_F(Particles, NonLoopingStopsEmittingAfterItsDurationAndEndsWhenEmpty) {
  ps->looping = false;
  ps->duration = 1;
  ps->rateOverTime = 10;
  ps->startLifetime = 0.5f;
  // Goes one frame past the 1 s duration, to 1.1 s, while particles emitted near the end still
  // have most of their 0.5 s left.
  Run(1.05);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "still playing while its particles live";
  const int left = ps->particleCount();
  EXPECT_GT(left, 0);
  Run(0.6);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();
  EXPECT_TRUE(ps->isEmitting());
}

TEST_F(Particles, StopKeepsLiveParticlesClearRemovesThem) {
  ps->rateOverTime = 10;
  Run(1);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  const int n = ps->particleCount();
  Run(1);
  EXPECT_EQ(ps->particleCount(), n) << "emitted while stopped";
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Emit(3);  // works while stopped
  EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(Particles, PoolIsCappedAndNotReallocatedPerFrame) {
  ps->maxParticles = 20;
  ps->rateOverTime = 1000;
  Run(0.1);
  // At 1000 per second the first frame already asks for 100 particles against a cap of 20, so the
  // pool is full when its address is taken.
  const Particle* data = ps->particles().data();
  Run(1);
  EXPECT_EQ(ps->particleCount(), 20);
  EXPECT_EQ(ps->particles().data(), data);
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 20);
}

TEST_F(Particles, MovesAlongForwardUnderGravityAndFadesOverLife) {
  ps->rateOverTime = 0;
  ps->startSpeed = 2;
  ps->gravityModifier = 1;
  ps->startLifetime = 2;
  ps->startColor = {1, 1, 1, 1};
  ps->colorOverLifetimeFrom = {1, 1, 1, 1};
  ps->colorOverLifetimeTo = {1, 0, 0, 0};
  ps->transform().SetPosition({1, 2, 3});
  ps->Emit(1);
  Run(1);
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.position.x, 1, 1e-4);
  EXPECT_NEAR(p.position.z, 3 + 2.0, 1e-3);
  // The exact fall after 1 s is 4.905. Ten steps of 0.1 s give about 4.4 or 5.4, depending on
  // whether position or velocity is updated first, and the tolerance admits both.
  EXPECT_NEAR(p.position.y, 2 - 0.5 * 9.81, 0.6) << "falls roughly g t^2 / 2";
  EXPECT_LT(p.position.y, 2 - 4.0);
  // At age 1 of 2 the blend is halfway: green and alpha go from 1 to 0 and read 0.5, while red is
  // 1 at both ends.
  EXPECT_NEAR(p.color.g, 0.5f, 0.01f);
  EXPECT_NEAR(p.color.a, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(p.color.r, 1.0f);
}

TEST_F(Particles, SpeedAndSizeFollowTheLossyScale) {
  auto* parent = GameObject::Create("root");
  ps->transform().SetParent(&parent->transform());
  parent->transform().SetLocalScale({2, 2, 2});
  ps->rateOverTime = 0;
  ps->startSize = 0.5f;
  ps->startSpeed = 1;
  ps->Emit(1);
  Run(1);
  ASSERT_EQ(ps->particleCount(), 1);
  // 0.5 times the parent's scale of 2. The speed doubles in the same way, so the particle is 2
  // units along z after 1 s.
  EXPECT_FLOAT_EQ(ps->particles()[0].size, 1.0f);
  EXPECT_NEAR(ps->particles()[0].position.z, 2.0f, 1e-3);
  parent->transform().SetLocalScale({3, 3, 3});
  Run(0.1);
  EXPECT_FLOAT_EQ(ps->particles()[0].size, 1.5f) << "size follows a scale change of a live effect";
}

TEST_F(Particles, ConeSpreadStaysWithinItsAngle) {
  ps->rateOverTime = 0;
  ps->shapeAngle = 30;
  ps->startSpeed = 1;
  ps->Emit(200);
  Run(0.1);
  float minZ = 1;
  for (const auto& p : ps->particles()) minZ = std::min(minZ, p.velocity.z);
  EXPECT_GE(minZ, std::cos(30 * 3.14159265f / 180) - 1e-4f);
  // A velocity z below 0.95 at unit speed means a tilt of over 18 degrees, which at least one of
  // the 200 particles must have.
  EXPECT_LT(minZ, 0.95f) << "no spread at all";
}

TEST_F(Particles, PlayOnAwakeOffWaitsForPlay) {
  auto* g = GameObject::Create("quiet");
  // Adding the component to an inactive object leaves time to clear playOnAwake before activation
  // would act on it.
  g->SetActive(false);
  auto* q = g->AddComponent<ParticleSystem>();
  q->playOnAwake = false;
  g->SetActive(true);
  EXPECT_FALSE(q->isPlaying());
  q->Play();
  EXPECT_TRUE(q->isPlaying());
}

}  // namespace

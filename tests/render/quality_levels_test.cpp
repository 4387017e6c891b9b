// The quality levels set what they promise, and what they set takes effect: scenery thins out,
// particles thin out, static scenery stops casting shadows below the top level.
#include "engine/render/quality_levels.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/scenery_density.h"

namespace {

using engine::QualityLevels;
using engine::QualitySettings;
using engine::ShadowCasters;

TEST(QualityLevels, EachLevelSetsShadowsDensityParticlesAndAntiAliasing) {
  struct Case {
    int level;
    bool shadows;
    ShadowCasters casters;
    int resolution;
    bool soft;
    float density, particles;
    bool antiAliasing;
  };
  for (Case c : {Case{0, false, ShadowCasters::Moving, 0, false, 0.35f, 0.35f, false},
                 Case{1, true, ShadowCasters::Moving, 1, false, 0.7f, 0.7f, true},
                 Case{2, true, ShadowCasters::All, 2, true, 1.0f, 1.0f, true},
                 Case{7, true, ShadowCasters::All, 2, true, 1.0f, 1.0f, true},              // clamped to 2
                 Case{-1, false, ShadowCasters::Moving, 0, false, 0.35f, 0.35f, false}}) {  // clamped to 0
    QualitySettings q;
    // A marker value that no level should write: finding 123 afterwards shows that Apply left the
    // field alone.
    q.shadowDistance = 123;
    QualityLevels::Apply(q, c.level);
    EXPECT_EQ(q.shadows, c.shadows) << c.level;
    EXPECT_EQ(q.shadowCasters, c.casters) << c.level;
    EXPECT_EQ(q.shadowResolution, c.resolution) << c.level;
    EXPECT_EQ(q.softShadows, c.soft) << c.level;
    EXPECT_FLOAT_EQ(q.sceneryDensity, c.density) << c.level;
    EXPECT_FLOAT_EQ(q.particleScale, c.particles) << c.level;
    EXPECT_EQ(q.antiAliasing, c.antiAliasing) << c.level;
    EXPECT_EQ(q.shadowDistance, 123) << "the level's scene keeps its shadow distance";
  }
}

// Density decides which children of the root are active, and the choices nest: a child shown at
// 0.35 is still shown at 0.7, so raising the setting takes no scenery away.
TEST(SceneryDensity, ShowsTheShareOfChildrenAndOnlyAddsAsDensityRises) {
  engine::World world;
  engine::GameObject* root = engine::GameObject::Create("filler");
  for (int i = 0; i < 200; ++i) engine::GameObject::Create("tree")->transform().SetParent(&root->transform());
  root->AddComponent<engine::SceneryDensity>();
  std::set<int> previous;
  // Rising order matters, as each round checks that the children shown in the round before are
  // still there; the first has none to compare.
  for (float density : {0.0f, 0.35f, 0.7f, 1.0f}) {
    world.quality().sceneryDensity = density;
    world.Step(1.0 / 60);
    std::set<int> shown;
    for (int i = 0; i < 200; ++i)
      if (root->transform().GetChild(i)->gameObject().activeSelf()) shown.insert(i);
    // With 200 children, 0.35 asks for 70 and 0.7 for 140; a miss of up to 3 is accepted, so the
    // share need not be exact.
    EXPECT_NEAR(static_cast<float>(shown.size()), density * 200, 3) << density;
    for (int i : previous)
      EXPECT_TRUE(shown.count(i)) << "child " << i << " vanished as density rose to " << density;
    // Spread along the list, not the first ones only.
    if (density > 0 && density < 1) {
      // The set is sorted, so rbegin is the highest index shown. Showing just the first 70
      // children at 0.35 would give 69 and fail.
      EXPECT_GT(*shown.rbegin(), 190) << density;
    }
    previous = shown;
  }
}

TEST(ParticleSystem, TheQualityLevelThinsRatesAndBursts) {
  for (float scale : {1.0f, 0.7f, 0.35f}) {
    engine::World world;
    world.quality().particleScale = scale;
    auto* ps = engine::GameObject::Create("dust")->AddComponent<engine::ParticleSystem>();
    ps->rateOverTime = 100;
    // Ten seconds of life against one second of simulation, and a cap of 1000 below, so neither
    // expiry nor the limit lowers the count and the rate alone decides it.
    ps->startLifetime = 10;
    ps->maxParticles = 1000;
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 60);
    // Sixty steps make one second: 100, 70 and 35 particles for the three scales, give or take 2.
    EXPECT_NEAR(ps->particleCount(), 100 * scale, 2) << scale;
  }
  struct Burst {
    int count;
    float density;
    int expected;
  };
  // A burst is its count times the density, 40 at 0.35 giving 14. A burst of 1 at 0.35 still emits
  // 1 instead of vanishing, but a count or density of zero gives none.
  for (Burst b :
       {Burst{40, 1, 40}, Burst{40, 0.35f, 14}, Burst{1, 0.35f, 1}, Burst{0, 1, 0}, Burst{10, 0, 0}})
    EXPECT_EQ(engine::ParticleSystem::BurstCount(b.count, b.density), b.expected)
        << b.count << " " << b.density;
}

TEST(MeshRenderer, OnlyObjectsThatMoveCountAsMoving) {
  engine::World world;
  auto make = [](const char* name) {
    engine::GameObject* g = engine::GameObject::Create(name);
    g->AddComponent<engine::MeshFilter>()->kind = engine::MeshKind::Box;
    return g->AddComponent<engine::MeshRenderer>();
  };
  engine::MeshRenderer* tree = make("tree");
  engine::MeshRenderer* truck = make("truck");
  auto& renderer = world.Get<engine::Renderer>();
  world.Step(1.0 / 60);
  renderer.UpdateVisibility();  // each drawn frame does this
  EXPECT_FALSE(tree->hasMoved());
  EXPECT_FALSE(truck->hasMoved()) << "where an object starts is not a move";
  // The move comes after one full frame, so it falls between two visibility passes; after the
  // second, the truck counts as moved and the tree does not.
  truck->transform().SetPosition({0, 0, 1});
  world.Step(1.0 / 60);
  renderer.UpdateVisibility();
  EXPECT_TRUE(truck->hasMoved());
  EXPECT_FALSE(tree->hasMoved());
}

}  // namespace

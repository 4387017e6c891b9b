// The kept shadow map of the scenery is drawn again exactly when it has to be: at once when the map
// changed size, the light turned or the set of static casters changed, over a few frames into a
// spare map when the light's view moves on to the next cell; and all the while the map in use
// covers the whole wanted area, so no shadow is cut off.
#include "engine/render/shadow_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/shadow_pass.h"

namespace {

using engine::ShadowCache;
using engine::math::Vector3;

const Vector3 kSun = Vector3{0.3f, -1, 0.4f}.normalized();

TEST(ShadowCache, DrawsAgainOnlyWhenTheViewOrTheSceneryChanges) {
  using Action = ShadowCache::Action;
  struct Case {
    const char* what;
    Vector3 dir, focus;
    float radius;
    int size;
    std::uint64_t version;
    Action action;
  };
  const float r = 30;
  const float cell = r * ShadowCache::kGridShare;
  // The sun straight above, so moves along x are moves across the light's grid.
  const Vector3 sun{0, -1, 0};
  // Each case follows the one before it.
  const Case cases[] = {
      {"first frame", sun, {0, 0, 0}, r, 2048, 1, Action::Redraw},
      {"same view", sun, {0, 0, 0}, r, 2048, 1, Action::Keep},
      {"a small move", sun, {0.5f, 0, 0.5f}, r, 2048, 1, Action::Keep},
      {"zoom within a step", sun, {0.5f, 0, 0.5f}, r * 0.95f, 2048, 1, Action::Keep},
      {"into the next cell", sun, {0.8f * cell, 0, 0.5f}, r, 2048, 1, Action::Prepare},
      {"on in that cell", sun, {0.9f * cell, 0, 0.5f}, r, 2048, 1, Action::Keep},
      {"back into the first cell", sun, {0.5f, 0, 0.5f}, r, 2048, 1, Action::Keep},
      {"into the next cell again", sun, {0.8f * cell, 0, 0.5f}, r, 2048, 1, Action::Prepare},
      {"past what the map covers", sun, {0.5f + r, 0, 0.5f}, r, 2048, 1, Action::Redraw},
      {"scenery changed", sun, {0.5f + r, 0, 0.5f}, r, 2048, 2, Action::Redraw},
      {"map size changed", sun, {0.5f + r, 0, 0.5f}, r, 1024, 2, Action::Redraw},
      {"zoomed out twice as far", sun, {0.5f + r, 0, 0.5f}, r * 2, 1024, 2, Action::Redraw},
      {"the sun turned",
       Vector3{-0.3f, -1, 0.4f}.normalized(),
       {0.5f + r, 0, 0.5f},
       r * 2,
       1024,
       2,
       Action::Redraw},
  };
  ShadowCache cache;
  for (const Case& c : cases) {
    const engine::math::Matrix4x4 before = cache.viewProjection();
    const Action action = cache.Update(c.dir, c.focus, c.radius, c.size, c.version);
    EXPECT_EQ(action, c.action) << c.what;
    if (action != Action::Redraw) {
      // Only a redraw changes the view in use; a map being prepared waits for Commit.
      for (int i = 0; i < 16; ++i) EXPECT_EQ(cache.viewProjection().m[i], before.m[i]) << c.what;
    }
    if (action == Action::Prepare) {
      EXPECT_TRUE(cache.preparing()) << c.what;
      bool differs = false;
      for (int i = 0; i < 16; ++i) differs = differs || cache.preparedViewProjection().m[i] != before.m[i];
      EXPECT_TRUE(differs) << c.what << ": the prepared map is for another cell";
    }
  }
  cache.Invalidate();
  EXPECT_EQ(cache.Update(cases[12].dir, cases[12].focus, cases[12].radius, 1024, 2), Action::Redraw)
      << "after Invalidate";
}

TEST(ShadowCache, TheMapInUseCoversTheWantedAreaWhileTheNextIsPrepared) {
  using Action = ShadowCache::Action;
  ShadowCache cache;
  const float r = 30;
  int redraws = 0, prepared = 0, preparingFor = -1;
  // Drive 200 m in steps of a fast truck's frame (about 100 km/h): the next cell's map takes a few
  // frames to draw, and the area within r of the focus stays on the map in use all the while. Under a
  // high sun the probes lie along the map's own axes, at its edge.
  const Vector3 sun = Vector3{0.02f, -1, 0.01f}.normalized();
  for (float z = 0; z < 200; z += 0.45f) {
    const Vector3 focus{z * 0.3f, 0, z};
    const Action action = cache.Update(sun, focus, r, 2048, 1);
    redraws += action == Action::Redraw ? 1 : 0;
    if (action == Action::Prepare) preparingFor = 0;
    if (cache.preparing() && ++preparingFor == engine::ShadowPass::kPrepareFrames) {
      cache.Commit();
      ++prepared;
    }
    for (const Vector3& d : {Vector3{r, 0, 0}, Vector3{-r, 0, 0}, Vector3{0, 0, r}, Vector3{0, 0, -r},
                             Vector3{0, 0, 0}, Vector3{0, 8, 0}}) {
      const Vector3 p = cache.viewProjection().MultiplyPoint(focus + d);
      EXPECT_LE(std::fabs(p.x), 1.0f) << "z " << z;
      EXPECT_LE(std::fabs(p.y), 1.0f) << "z " << z;
      EXPECT_LE(std::fabs(p.z), 1.0f) << "z " << z;
    }
  }
  EXPECT_EQ(redraws, 1) << "only the first frame draws the whole map at once";
  EXPECT_GT(prepared, 10);
  EXPECT_LT(prepared, 80) << "prepared far less often than every frame (445 steps)";
}

TEST(Renderer, StaticCastersVersionChangesOnlyWithTheScenery) {
  engine::World world;
  auto& renderer = world.Get<engine::Renderer>();
  auto make = [](const char* name) {
    engine::GameObject* g = engine::GameObject::Create(name);
    g->AddComponent<engine::MeshFilter>()->kind = engine::MeshKind::Box;
    return g->AddComponent<engine::MeshRenderer>();
  };
  auto frame = [&](const std::function<void()>& between = {}) {
    if (between) between();
    world.Step(1.0 / 60);
    renderer.UpdateVisibility();  // each drawn frame does this
    return renderer.staticCastersVersion();
  };
  engine::MeshRenderer* tree = make("tree");
  engine::MeshRenderer* sign = make("sign");
  engine::MeshRenderer* truck = make("truck");
  std::uint64_t v = frame();
  v = frame([&] { truck->transform().SetPosition({0, 0, 1}); });
  EXPECT_TRUE(tree->isStatic());
  EXPECT_FALSE(truck->isStatic());

  struct Step {
    const char* what;
    std::function<void()> action;
    bool changes;
  };
  engine::MeshRenderer* rock = nullptr;
  engine::MeshRenderer* car = nullptr;
  const Step steps[] = {
      {"nothing happens", [] {}, false},
      {"the truck drives",
       [&] {
         truck->transform().SetPosition({0, 0, 5});
       },
       false},
      {"a car appears", [&] { car = make("car"); }, false},
      {"the car drives off",
       [&] {
         car->transform().SetPosition({3, 0, 0});
       },
       false},
      {"a rock appears", [&] { rock = make("rock"); }, false},
      {"the rock has settled", [] {}, true},
      {"the rock is knocked away",
       [&] {
         rock->transform().SetPosition({1, 0, 0});
       },
       true},
      {"the truck stops casting", [&] { truck->castShadows = false; }, false},
      {"the truck is disabled", [&] { truck->SetEnabled(false); }, false},
      {"the tree stops casting", [&] { tree->castShadows = false; }, true},
      {"the tree is disabled while casting nothing", [&] { tree->SetEnabled(false); }, false},
      {"the sign gets another mesh",
       [&] {
         sign->GetComponent<engine::MeshFilter>()->SetMesh(engine::Mesh::Box({2, 1, 2}));
       },
       true},
      {"the sign's mesh is edited",
       [&] { sign->GetComponent<engine::MeshFilter>()->sharedMesh()->MarkChanged(); }, true},
      {"the sign stops casting", [&] { sign->castShadows = false; }, true},
      {"the sign's mesh is swapped while casting nothing",
       [&] {
         sign->GetComponent<engine::MeshFilter>()->SetMesh(engine::Mesh::Box({1, 1, 1}));
       },
       false},
      {"the sign casts again", [&] { sign->castShadows = true; }, true},
  };
  for (const Step& s : steps) {
    const std::uint64_t now = frame(s.action);
    EXPECT_EQ(now != v, s.changes) << s.what;
    v = now;
  }
}

}  // namespace

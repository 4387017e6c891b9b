// The kept shadow map of the scenery is drawn again exactly when it has to be: the light's view
// moved on, the map changed size, or the set of static casters changed; and in between it still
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

namespace {

using engine::ShadowCache;
using engine::math::Vector3;

const Vector3 kSun = Vector3{0.3f, -1, 0.4f}.normalized();

TEST(ShadowCache, DrawsAgainOnlyWhenTheViewOrTheSceneryChanges) {
  struct Case {
    const char* what;
    Vector3 dir, focus;
    float radius;
    int size;
    std::uint64_t version;
    bool redraw;
  };
  const float r = 30;
  // Each case follows the one before it.
  const Case cases[] = {
      {"first frame", kSun, {0, 0, 0}, r, 2048, 1, true},
      {"same view", kSun, {0, 0, 0}, r, 2048, 1, false},
      {"a small move", kSun, {0.5f, 0, 0.5f}, r, 2048, 1, false},
      {"zoom within a step", kSun, {0.5f, 0, 0.5f}, r * 0.95f, 2048, 1, false},
      {"moved past the cell", kSun, {0.5f + r, 0, 0.5f}, r, 2048, 1, true},
      {"scenery changed", kSun, {0.5f + r, 0, 0.5f}, r, 2048, 2, true},
      {"map size changed", kSun, {0.5f + r, 0, 0.5f}, r, 1024, 2, true},
      {"zoomed out twice as far", kSun, {0.5f + r, 0, 0.5f}, r * 2, 1024, 2, true},
      {"the sun turned", Vector3{-0.3f, -1, 0.4f}.normalized(), {0.5f + r, 0, 0.5f}, r * 2, 1024, 2, true},
  };
  ShadowCache cache;
  for (const Case& c : cases) {
    const engine::math::Matrix4x4 before = cache.viewProjection();
    EXPECT_EQ(cache.Update(c.dir, c.focus, c.radius, c.size, c.version), c.redraw) << c.what;
    if (!c.redraw) {
      for (int i = 0; i < 16; ++i) EXPECT_EQ(cache.viewProjection().m[i], before.m[i]) << c.what;
    }
  }
  cache.Invalidate();
  EXPECT_TRUE(cache.Update(cases[8].dir, cases[8].focus, cases[8].radius, 1024, 2)) << "after Invalidate";
}

TEST(ShadowCache, TheKeptMapCoversTheWantedAreaWhereverTheFocusIsInItsCell) {
  ShadowCache cache;
  const float r = 30;
  int redraws = 0;
  // Drive 200 m in small steps: the area within r of the focus is always on the map.
  for (float z = 0; z < 200; z += 0.37f) {
    const Vector3 focus{z * 0.3f, 0, z};
    redraws += cache.Update(kSun, focus, r, 2048, 1) ? 1 : 0;
    for (const Vector3& d : {Vector3{r, 0, 0}, Vector3{-r, 0, 0}, Vector3{0, 0, r}, Vector3{0, 0, -r},
                             Vector3{0, 0, 0}, Vector3{0, 8, 0}}) {
      const Vector3 p = cache.viewProjection().MultiplyPoint(focus + d);
      EXPECT_LE(std::fabs(p.x), 1.0f) << "z " << z;
      EXPECT_LE(std::fabs(p.y), 1.0f) << "z " << z;
      EXPECT_LE(std::fabs(p.z), 1.0f) << "z " << z;
    }
  }
  EXPECT_GT(redraws, 3);
  EXPECT_LT(redraws, 60) << "drawn again far less often than every frame (541 steps)";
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

// The kept shadow map of the scenery wraps around: drawn whole only when the map changed size, the
// light turned, the wanted radius or the set of static casters changed, or the focus climbed too
// far; as the focus moves on, only the strips newly covered are drawn, a share a frame, and all
// the while the texels look-ups may read hold the whole wanted area and nothing from the other
// side of the map.
#include "engine/render/shadow_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/frustum.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace {

using engine::ShadowCache;
using engine::TexelRect;
using engine::math::Matrix4x4;
using engine::math::Vector3;

using Action = ShadowCache::Action;

// Whether two blocks of grid texels share a texel of a map of `n` (each lands modulo n).
bool Alias(const TexelRect& a, const TexelRect& b, int n) {
  auto overlap = [n](int a0, int a1, int b0, int b1) {
    for (int k = (a0 - b1) / n - 2; k <= (a1 - b0) / n + 2; ++k)
      if (a0 < b1 + k * n && b0 + k * n < a1) return true;
    return false;
  };
  return overlap(a.x0, a.x1, b.x0, b.x1) && overlap(a.y0, a.y1, b.y0, b.y1);
}

// Whether the texels look-ups read hold the area within `r` of `focus`: probes at its edge along
// the world's axes (the light's own under a high sun), and one above.
bool CoversWanted(const ShadowCache& c, const Vector3& focus, float r) {
  for (const Vector3& d : {Vector3{r, 0, 0}, Vector3{-r, 0, 0}, Vector3{0, 0, r}, Vector3{0, 0, -r},
                           Vector3{0, 0, 0}, Vector3{0, 8, 0}}) {
    const Vector3 p = c.viewProjection().MultiplyPoint(focus + d);
    if (std::fabs(p.x) > 1 || std::fabs(p.y) > 1 || std::fabs(p.z) > 1) return false;
  }
  return true;
}

TEST(ShadowCache, DrawsWholeOnlyWhenTheViewOrTheSceneryChanges) {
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
      {"up to the step's border", sun, {0.55f * cell, 0, 0.5f}, r, 2048, 1, Action::Keep},
      {"well into the next step", sun, {0.8f * cell, 0, 0.5f}, r, 2048, 1, Action::Move},
      {"back a little", sun, {0.45f * cell, 0, 0.5f}, r, 2048, 1, Action::Keep},
      {"back into the first step", sun, {0, 0, 0.5f}, r, 2048, 1, Action::Move},
      {"down a gentle slope", sun, {0, -8, 0.5f}, r, 2048, 1, Action::Keep},
      {"down a long drop", sun, {0, -40, 0.5f}, r, 2048, 1, Action::Redraw},
      {"two steps at once", sun, {2 * cell, -40, 0.5f}, r, 2048, 1, Action::Redraw},
      {"past what the map covers", sun, {0.5f + r, -40, 0.5f}, r, 2048, 1, Action::Redraw},
      {"scenery changed", sun, {0.5f + r, -40, 0.5f}, r, 2048, 2, Action::Redraw},
      {"map size changed", sun, {0.5f + r, -40, 0.5f}, r, 1024, 2, Action::Redraw},
      {"zoomed out twice as far", sun, {0.5f + r, -40, 0.5f}, r * 2, 1024, 2, Action::Redraw},
      {"the sun turned",
       Vector3{-0.3f, -1, 0.4f}.normalized(),
       {0.5f + r, -40, 0.5f},
       r * 2,
       1024,
       2,
       Action::Redraw},
  };
  ShadowCache cache;
  std::vector<TexelRect> strips;
  for (const Case& c : cases) {
    EXPECT_EQ(cache.Update(c.dir, c.focus, c.radius, c.size, c.version), c.action) << c.what;
    cache.TakeStrips(strips);  // as each frame draws its share
    EXPECT_TRUE(CoversWanted(cache, c.focus, c.radius * 0.999f) || cache.owesStrips()) << c.what;
  }
  cache.Invalidate();
  EXPECT_EQ(cache.Update(cases[15].dir, cases[15].focus, cases[15].radius, 1024, 2), Action::Redraw)
      << "after Invalidate";
}

TEST(ShadowCache, OnlyTheStripsNewlyCoveredAreDrawnAndNeverWhereLookUpsRead) {
  const int n = 2048;
  const float r = 30;
  // Sun straight down: the grid's x is the world's x, its y the world's z.
  const Vector3 sun{0, -1, 0};
  struct Case {
    const char* what;
    Vector3 move;                   // in steps
    TexelRect window;               // grid texels, the first window at 0 to n
    std::vector<TexelRect> strips;  // the blocks drawn, in grid texels
  };
  // The step in texels: the window moves by it.
  ShadowCache cache;
  cache.Update(sun, {}, r, n, 1);
  const float cell = r * ShadowCache::kGridShare;
  ASSERT_EQ(cache.Update(sun, {0.8f * cell, 0, 0}, r, n, 1), Action::Move);
  const int step = cache.window().x0;
  ASSERT_GT(step, 100);
  ASSERT_LT(step, 250);
  cache.Invalidate();

  const Case cases[] = {
      {"along x", {1, 0, 0}, {step, 0, n + step, n}, {{n, 0, n + step, n}}},
      {"back along x", {-1, 0, 0}, {-step, 0, n - step, n}, {{-step, 0, 0, n}}},
      {"along z", {0, 0, 1}, {0, step, n, n + step}, {{0, n, n, n + step}}},
      {"across both",
       {1, 0, -1},
       {step, -step, n + step, n - step},
       {{n, 0, n + step, n - step}, {step, -step, n + step, 0}}},
  };
  for (const Case& c : cases) {
    cache.Invalidate();
    ASSERT_EQ(cache.Update(sun, {}, r, n, 1), Action::Redraw);
    EXPECT_EQ(cache.window(), (TexelRect{0, 0, n, n})) << c.what;
    const Vector3 to = c.move * (0.8f * cell);
    ASSERT_EQ(cache.Update(sun, to, r, n, 1), Action::Move) << c.what;
    EXPECT_EQ(cache.window(), c.window) << c.what;
    const TexelRect reading = cache.covered();
    EXPECT_TRUE(c.window.Contains(reading)) << c.what;
    long owed = 0, drawn = 0;
    for (const TexelRect& b : c.strips) owed += long(b.width()) * b.height();
    EXPECT_EQ(long(c.window.width()) * c.window.height() - long(reading.width()) * reading.height(), owed)
        << c.what << ": only what the old window did not hold is owed";
    std::vector<TexelRect> share;
    int frames = 0;
    while (cache.owesStrips()) {
      ASSERT_EQ(cache.Update(sun, to, r, n, 1), Action::Keep) << c.what;
      const TexelRect before = cache.covered();
      cache.TakeStrips(share);
      ++frames;
      for (const TexelRect& piece : share) {
        drawn += long(piece.width()) * piece.height();
        bool inOwed = false;
        for (const TexelRect& b : c.strips) inOwed = inOwed || b.Contains(piece);
        EXPECT_TRUE(inOwed) << c.what << ": a strip outside the newly covered blocks";
        EXPECT_FALSE(Alias(piece, before, n)) << c.what << ": drawn over texels look-ups read";
      }
    }
    EXPECT_EQ(drawn, owed) << c.what;
    EXPECT_EQ(frames, ShadowCache::kStripFrames) << c.what;
    EXPECT_EQ(cache.covered(), c.window) << c.what << ": once drawn, the whole window is read";
    EXPECT_TRUE(CoversWanted(cache, to, r * 0.999f)) << c.what;
  }
}

TEST(ShadowCache, LookUpsFindTheTexelsTheirTileWasDrawnAtAndNothingOutsideTheCover) {
  // A tilted sun, after enough moves that the window straddles the map's repeats.
  const Vector3 sun = Vector3{0.3f, -1, 0.4f}.normalized();
  const int n = 1024;
  const float r = 40;
  ShadowCache cache;
  std::vector<TexelRect> share;
  Vector3 focus{};
  for (int i = 0; i < 200; ++i) {
    focus = {-0.7f * static_cast<float>(i), 0.02f * static_cast<float>(i), 1.3f * static_cast<float>(i)};
    cache.Update(sun, focus, r, n, 1);
    cache.TakeStrips(share);
  }
  ASSERT_NE(cache.covered().x0 % n, 0) << "the window should straddle a repeat";
  float wrap[4];
  cache.WrapTransform(wrap);
  std::vector<ShadowCache::Piece> pieces;
  const TexelRect cover = cache.covered();
  cache.Pieces(cover, pieces);
  EXPECT_GT(pieces.size(), 1u);
  for (int k = 0; k < 400; ++k) {
    const float a = static_cast<float>(k) * 0.7f, d = static_cast<float>(k % 37) / 37.0f * r;
    const Vector3 p = focus + Vector3{std::cos(a) * d, std::sin(a * 1.3f) * 6, std::sin(a) * d};
    // What the look-up computes: 0 to 1 across the cover, then the repeating map's texel.
    const Vector3 c = cache.viewProjection().MultiplyPoint(p);
    ASSERT_LE(std::fabs(c.x), 1.0f);
    const float u = wrap[0] + (c.x * 0.5f + 0.5f) * wrap[2], v = wrap[1] + (c.y * 0.5f + 0.5f) * wrap[3];
    const float tu = (u - std::floor(u)) * n, tv = (v - std::floor(v)) * n;
    // Where its tile's view drew it.
    bool found = false;
    for (const ShadowCache::Piece& piece : pieces) {
      const Vector3 t = cache.TileViewProjection(piece).MultiplyPoint(p);
      const float x = (t.x * 0.5f + 0.5f) * n, y = (t.y * 0.5f + 0.5f) * n;
      if (x < piece.map.x0 || x >= piece.map.x1 || y < piece.map.y0 || y >= piece.map.y1) continue;
      found = true;
      const float du = std::fabs(x - tu), dv = std::fabs(y - tv);
      EXPECT_LT(std::min(du, n - du), 0.01f) << k;
      EXPECT_LT(std::min(dv, n - dv), 0.01f) << k;
      EXPECT_NEAR(t.z, c.z, 1e-4f) << k << ": the same depth whichever view drew it";
    }
    EXPECT_TRUE(found) << k;
  }
  // The look-ups' test: a texel past the cover reads nothing, and a draw wholly beyond it takes the
  // program without shadows.
  const engine::Frustum area(cache.viewProjection());
  const Matrix4x4 inv = cache.viewProjection().inverse();
  for (const Vector3& clip : {Vector3{1.01f, 0, 0}, Vector3{-1.01f, 0.5f, 0}, Vector3{0, 1.01f, 0.2f},
                              Vector3{0.3f, -1.01f, -0.2f}}) {
    const Vector3 w = inv.MultiplyPoint(clip);
    const engine::Aabb box{w - Vector3{0.01f, 0.01f, 0.01f}, w + Vector3{0.01f, 0.01f, 0.01f}};
    EXPECT_FALSE(area.Intersects(box));
  }
}

TEST(ShadowCache, ADriveDrawsTheMapWholeOnceAndStripsAFewTimes) {
  ShadowCache cache;
  const float r = 30;
  int redraws = 0, moves = 0;
  std::vector<TexelRect> share;
  // Drive 200 m in steps of a fast truck's frame (about 100 km/h), up a gentle hill: the strips
  // take a few frames to draw, and the area within r of the focus stays on the texels look-ups
  // read all the while. Under a high sun the probes lie along the map's own axes, at its edge.
  const Vector3 sun = Vector3{0.02f, -1, 0.01f}.normalized();
  for (float z = 0; z < 200; z += 0.45f) {
    const Vector3 focus{z * 0.3f, z * 0.04f, z};
    const Action action = cache.Update(sun, focus, r, 2048, 1);
    redraws += action == Action::Redraw ? 1 : 0;
    moves += action == Action::Move ? 1 : 0;
    cache.TakeStrips(share);
    EXPECT_TRUE(cache.window().Contains(cache.covered()));
    EXPECT_EQ(cache.window().width(), 2048);
    EXPECT_TRUE(CoversWanted(cache, focus, r)) << "z " << z;
  }
  EXPECT_EQ(redraws, 1) << "only the first frame draws the whole map";
  EXPECT_GT(moves, 10);
  EXPECT_LT(moves, 80) << "moved far less often than every frame (445 steps)";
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

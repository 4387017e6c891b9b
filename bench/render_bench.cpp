// Per-frame CPU cost of rendering: visibility of a level's renderers for the main camera (runs
// also headless), building the overlay's vertices, and building road meshes at load.
// The GPU side is timed by `torbakk play --bench-frames N`.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/font_atlas.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_batcher.h"

namespace {

using engine::math::Vector3;

// Times UpdateVisibility alone, over n boxes around one camera.
void VisibilityOfALevel(benchmark::State& state) {
  engine::World world;
  auto* cam = engine::GameObject::Create("Cam");
  cam->tag = "MainCamera";
  cam->AddComponent<engine::Camera>();
  const int n = static_cast<int>(state.range(0));
  // One box mesh serves all props, so a larger n adds objects and renderers but no mesh data.
  auto shared = std::make_shared<engine::Mesh>(engine::Mesh::Box({1, 1, 1}));
  for (int i = 0; i < n; ++i) {
    auto* g = engine::GameObject::Create("Prop");
    // Scattered around the camera so about half are culled.
    float a = static_cast<float>(i) * 2.4f;
    // Each prop turns 2.4 radians on from the last, at a distance that runs from 10 to 209 and
    // then starts again, so prop 200 is back at 10.
    g->transform().SetPosition(
        {std::cos(a) * static_cast<float>(10 + i % 200), 0, std::sin(a) * static_cast<float>(10 + i % 200)});
    g->AddComponent<engine::MeshFilter>()->SetSharedMesh(shared);
    g->AddComponent<engine::MeshRenderer>();
  }
  auto& r = world.Get<engine::Renderer>();
  // One whole frame runs before the loop, so the new objects' first step is not timed.
  world.Step(1.0 / 60);
  for (auto _ : state) {
    r.UpdateVisibility();
    benchmark::DoNotOptimize(r.visible().size());
  }
  // Counts every prop as an item, visible or not, so the rates for 200 and 2,000 can be compared.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(VisibilityOfALevel)->Arg(200)->Arg(2000);

void OverlayVertices(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles on an
  // iteration count; the fonts are loaded only once.
  static engine::FontAtlas fonts;
  static bool loaded = fonts.Load();
  if (!loaded) {
    state.SkipWithError("no fonts");
    return;
  }
  engine::UiDrawList list;
  for (int i = 0; i < 60; ++i) {
    // Every third quad, 20 of the 60, has a radial fill and the others none, so both kinds are
    // built.
    list.AddQuad(
        {static_cast<float>(i * 10), 20, 120, 60}, {1, 1, 1, 1}, {},
        {i % 3 == 0 ? engine::QuadFillMethod::Radial360 : engine::QuadFillMethod::None, 0.6f, 2, true});
  }
  // The text mixes Latin and Greek letters with a middle dot, so it goes beyond ASCII. The last
  // flag is on for every other line, eight of the 15.
  for (int i = 0; i < 15; ++i)
    list.AddText({20, static_cast<float>(i * 40), 600, 40}, "Level 12 · 3,450 coins · Ξεκλείδωμα", 32,
                 {1, 1, 1, 1}, engine::TextAnchor::MiddleLeft, i % 2 == 0);
  // The batcher and the list are made once outside the loop, so only Build is timed.
  engine::UiBatcher batcher(&fonts, nullptr);
  for (auto _ : state) {
    batcher.Build(list);
    benchmark::DoNotOptimize(batcher.vertices().data());
  }
}
BENCHMARK(OverlayVertices);

// Times the road and the ground together, as both are built from the same line in each iteration.
void RoadAndTerrainFromCentreLine(benchmark::State& state) {
  std::vector<Vector3> line;
  for (int i = 0; i < state.range(0); ++i) {
    float t = static_cast<float>(i);
    // Points lie 2 apart in z, so 500 of them reach 998, while the line swings up to 30 sideways
    // and 8 in height. That gives the builders bends and slopes instead of a flat straight.
    line.push_back({std::sin(t * 0.05f) * 30, std::sin(t * 0.02f) * 8, t * 2});
  }
  for (auto _ : state) {
    auto road = engine::Mesh::RoadRibbon(line, 8, 0.5f);
    auto ground = engine::Mesh::Terrain(line, 120, 9, 6, 5);
    benchmark::DoNotOptimize(road.indices.data());
    benchmark::DoNotOptimize(ground.indices.data());
  }
}
BENCHMARK(RoadAndTerrainFromCentreLine)->Arg(500);

}  // namespace

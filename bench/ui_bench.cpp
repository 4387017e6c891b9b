// Per-frame cost of the UI and tween layers as the game uses them: a screenful of panel tweens
// advancing, the pointer finding the top-most element in a few hundred widgets, and laying out
// one deep element for a window size.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_math.h"

namespace {

using engine::GameObject;
using engine::RectTransform;

RectTransform* Widget(const std::string& name, engine::Transform* parent, engine::math::Vector2 pos,
                      engine::math::Vector2 size) {
  auto* go = GameObject::Create(name, true);
  go->transform().SetParent(parent, false);
  auto* rt = dynamic_cast<RectTransform*>(&go->transform());
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

// Eight panels of 6 x 6 tiles, each tile an image with a label and a button.
struct Screen {
  engine::World world;
  GameObject* ui = GameObject::Create("UI", true);
  std::vector<RectTransform*> tiles;
  Screen() {
    ui->AddComponent<engine::Canvas>();
    for (int p = 0; p < 8; ++p) {
      auto* panel = Widget("panel" + std::to_string(p), &ui->transform(), {0, 0}, {1920, 1080});
      panel->gameObject().AddComponent<engine::CanvasGroup>();
      for (int i = 0; i < 36; ++i) {
        auto* tile = Widget("tile" + std::to_string(i), panel,
                            {-750.0f + 300 * (i % 6), -400.0f + 160 * (i / 6)}, {260, 140});
        tile->gameObject().AddComponent<engine::Image>();
        tile->gameObject().AddComponent<engine::Button>();
        Widget("label", tile, {0, 0}, {240, 60})->gameObject().AddComponent<engine::Text>()->SetText("Level");
        tiles.push_back(tile);
      }
    }
    world.Step(1.0 / 60);
  }
};

void TweensAdvance(benchmark::State& state) {
  Screen s;
  auto& tweens = s.world.Get<engine::TweenManager>();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    engine::TweenScale(s.tiles[static_cast<std::size_t>(i) % s.tiles.size()], 0.9f, 0.1f)
        .SetEase(engine::Ease::OutQuart)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (auto _ : state) tweens.Advance(1.0f / 60, 1.0f / 60);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(TweensAdvance)->Arg(16)->Arg(256);

void PointerRaycast(benchmark::State& state) {
  Screen s;
  auto& es = s.world.Get<engine::EventSystem>();
  // The bottom-left tile of the first panel: every later panel has to be searched first.
  const engine::math::Vector2 p{960 - 750, 540 - 400};
  for (int i = 1; i < 8; ++i)
    s.world.FindByPath("UI/panel" + std::to_string(i))
        ->GetComponent<engine::CanvasGroup>()
        ->SetBlocksRaycasts(false);
  for (auto _ : state) benchmark::DoNotOptimize(es.Raycast(p));
}
BENCHMARK(PointerRaycast);

void PointerRaycastFullSearch(benchmark::State& state) {
  Screen s;
  auto& es = s.world.Get<engine::EventSystem>();
  for (int i = 0; i < 8; ++i)
    s.world.FindByPath("UI/panel" + std::to_string(i))
        ->GetComponent<engine::CanvasGroup>()
        ->SetAlpha(i == 0 ? 1 : 0.5f);
  const engine::math::Vector2 miss{5, 5};  // over no tile: every widget is tested
  for (auto _ : state) benchmark::DoNotOptimize(es.Raycast(miss));
}
BENCHMARK(PointerRaycastFullSearch);

void IdleUiFrame(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.world.Step(1.0 / 60);
}
BENCHMARK(IdleUiFrame);

void ScreenRectOfALabel(benchmark::State& state) {
  Screen s;
  auto* label = dynamic_cast<RectTransform*>(s.tiles.back()->GetChild(0));
  for (auto _ : state) benchmark::DoNotOptimize(engine::UIMath::ScreenRect(*label, 1280, 720));
}
BENCHMARK(ScreenRectOfALabel);

}  // namespace

// A full headless frame (logic, drive controller, physics) of the first level with the player's
// truck driving, and its heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/content/resources.h"
#include "engine/content/scene_builder.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"

namespace {

using nlohmann::json;

constexpr int kFinger = 7;

void RegisterGame(const std::string& level) {
  json upgrades =
      engine::SceneBuilder::ReadFile(std::string(TORBAKK_SOURCE_DIR) + "/content/curves/upgrades.json");
  json managers = {
      {"name", "Managers"},
      {"components",
       json::array(
           {upgrades,
            {{"type", "LevelsManager"}, {"testLevel", false}, {"levels", {{{"name", level}, {"order", 10}}}}},
            {{"type", "GameManager"}}})}};
  engine::SceneManager::RegisterScene("Game", {{"objects", json::array({managers})}});
}

void BM_LevelFrameWithTruckDriving(benchmark::State& state) {
  auto world = std::make_unique<engine::World>();
  RegisterGame("Level_001");
  engine::SceneManager::LoadScene("Game", engine::LoadSceneMode::Single);
  world->Step(1.0 / 60);
  engine::Instantiate(engine::TemplateRef{"Trucks/Truck" + std::to_string(state.range(0))});
  world->Step(1.0 / 60);
  game::GameManager::Ins()->BeginGameplay();
  game::Upgrades::SetCurrentFuel(1000);
  world->input().SetSourceHeld(kFinger, true);
  for (int i = 0; i < 120; ++i) world->Step(1.0 / 60);  // past the start push, at speed

  const std::uint64_t allocs0 = bench::AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    world->Step(1.0 / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(frames);
  state.counters["run_live"] = game::GameManager::RunLive() ? 1 : 0;
}
// 600 frames: ten seconds of driving, still short of the finish.
BENCHMARK(BM_LevelFrameWithTruckDriving)->Arg(0)->Arg(2)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

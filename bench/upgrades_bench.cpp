// Torque and coin rate as the run refreshes them every 2 s: curve evaluation and store reads.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/content/resources.h"
#include "engine/content/scene_builder.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/progression/upgrades.h"

namespace {

using game::Upgrades;

// Member order matters: the world is constructed before the constructor body instantiates the
// component into it, and `up` points at that component, so it must not outlive the scene.
struct UpgradesScene {
  engine::World world;
  Upgrades* up = nullptr;
  UpgradesScene() {
    nlohmann::json entry =
        engine::SceneBuilder::ReadFile(std::string(TORBAKK_SOURCE_DIR) + "/content/curves/upgrades.json");
    // The file holds a single component entry, so it is wrapped in a one-component object template
    // that Instantiate can find by name.
    engine::Resources::Register("Bench/Upgrades", {{"name", "Upgrades"}, {"components", {entry}}});
    up = engine::Instantiate(engine::TemplateRef{"Bench/Upgrades"})->GetComponent<Upgrades>();
    Upgrades::SetLevel(12);
    Upgrades::SetEngineLevel(87);
    Upgrades::SetCoinsMultiplierLevel(64);
  }
};

void UpgradesTorque(benchmark::State& state) {
  UpgradesScene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.up->Torque());
}
BENCHMARK(UpgradesTorque);

void UpgradesMoreCoins(benchmark::State& state) {
  // MoreCoins is static, but the scene still has to live through the loop: it holds the world and
  // sets the levels.
  UpgradesScene scene;
  for (auto _ : state) benchmark::DoNotOptimize(Upgrades::MoreCoins());
}
BENCHMARK(UpgradesMoreCoins);

}  // namespace

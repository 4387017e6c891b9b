// Whole-game frames as the headless runner plays them: the main scene "Game" with its level, panels,
// services kit, ads manager and the player's truck driving (logic, physics, UI, sounds), and a scene
// restart. Reports heap allocations per frame; a frame in steady state should allocate nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/cast_counter.h"
#include "bench/game_fixture.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/platform/platform.h"
#include "engine/platform/wall_clock.h"
#include "engine/store/prefs.h"
#include "game/kit/kit_launch_options.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/level.h"
#include "game/traffic/traffic.h"
#include "game/traffic/traffic_vehicle.h"
#include "game/ui/panel_manager.h"
#include "game/vehicle/rear_wheel_drive.h"

namespace {

constexpr int kFinger = 7;

// The game as `torbakk sim` starts it, from the shared fixture.
using bench::Frame;
using bench::StartGame;

// Times each frame of the benchmark's loop and reports its heap allocations (ours and Bullet's), its
// dynamic_casts, how many of the bodies' contact searches against the road were skipped as
// provably empty, and the store's string-keyed look-ups per frame (keys read every frame go
// through slots).
void MeasureFrames(benchmark::State& state, engine::World& world) {
  const engine::Physics& physics = world.Get<engine::Physics>();
  const std::uint64_t lookups0 = world.prefs().lookups();
  const std::uint64_t allocs0 = bench::AllocationCount(), bulletAllocs0 = bench::BulletAllocationCount();
  const std::uint64_t casts0 = bench::CastCount();
  const std::uint64_t searched0 = physics.meshContactSearches(),
                      skipped0 = physics.meshContactSearchesSkipped();
  std::int64_t frames = 0;
  for (auto _ : state) {
    Frame(world);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(frames);
  state.counters["bullet_allocs_per_frame"] =
      static_cast<double>(bench::BulletAllocationCount() - bulletAllocs0) / static_cast<double>(frames);
  state.counters["casts_per_frame"] =
      static_cast<double>(bench::CastCount() - casts0) / static_cast<double>(frames);
  state.counters["store_lookups_per_frame"] =
      static_cast<double>(world.prefs().lookups() - lookups0) / static_cast<double>(frames);
  const double searched = static_cast<double>(physics.meshContactSearches() - searched0);
  const double skipped = static_cast<double>(physics.meshContactSearchesSkipped() - skipped0);
  state.counters["mesh_searches_skipped"] = searched + skipped > 0 ? skipped / (searched + skipped) : 0;
}

// Level_001, Level_004 and Level_008 by catalogue index.
void BM_GameFrameTruckDriving(benchmark::State& state) {
  auto world = StartGame(static_cast<int>(state.range(0)));
  world->input().SetSourceHeld(kFinger, true);  // the start control starts the run on the press
  Frame(*world);
  game::Upgrades::SetCurrentFuel(1e6f);         // keep driving for the whole measurement
  for (int i = 0; i < 180; ++i) Frame(*world);  // past the start push, at speed, kit settled

  MeasureFrames(state, *world);
  state.counters["run_live"] = game::GameManager::RunLive() ? 1 : 0;
  state.counters["progress"] = game::RearWheelDrive::shared.progress;
}
// 480 frames: eight seconds of driving, short of every finish.
BENCHMARK(BM_GameFrameTruckDriving)
    ->ArgName("level")
    ->Arg(0)
    ->Arg(3)
    ->Arg(7)
    ->Iterations(480)
    ->Unit(benchmark::kMicrosecond);

// A screen left alone before a run: the start screen (the shop, the truck widget's countdown, the
// garage's unlock check twice a second), the truck list with its countdowns, the world list and
// the settings.
void BM_GameFrameScreen(benchmark::State& state) {
  static const char* const kScreens[] = {"game panel", "change car panel", "choose world panel",
                                         "settings panel"};
  const char* screen = kScreens[state.range(0)];
  auto world = StartGame(0);
  if (state.range(0) > 0) {
    game::PanelManager::HidePanels();
    game::PanelManager::Show(screen, 0);
  }
  for (int i = 0; i < 180; ++i) Frame(*world);
  MeasureFrames(state, *world);
  state.SetLabel(screen);
  state.counters["run_live"] = game::GameManager::RunLive() ? 1 : 0;
}
BENCHMARK(BM_GameFrameScreen)
    ->ArgName("screen")
    ->DenseRange(0, 3)
    ->Iterations(480)
    ->Unit(benchmark::kMicrosecond);

// A challenge run of Level_001: the HUD's run timer against the time to beat, every frame.
void BM_GameFrameChallengeRun(benchmark::State& state) {
  auto world = StartGame(0, 0, true);
  bench::DriveToSpeed(*world);
  MeasureFrames(state, *world);
  state.counters["challenge"] = game::GameManager::shared.openWorldChallengeLocal ? 1 : 0;
  state.counters["run_live"] = game::GameManager::RunLive() ? 1 : 0;
}
BENCHMARK(BM_GameFrameChallengeRun)->Iterations(480)->Unit(benchmark::kMicrosecond);

// Unload and load "Game" with its level, up to the first frame of the fresh scene with the level in.
void BM_GameSceneRestart(benchmark::State& state) {
  auto world = StartGame(0);
  std::int64_t restarts = 0;
  const std::uint64_t allocs0 = bench::AllocationCount();
  for (auto _ : state) {
    engine::SceneManager::LoadScene("Game", engine::LoadSceneMode::Single);
    Frame(*world);
    int frames = 1;
    while (!engine::SceneManager::GetSceneByName("Level_001") && frames < 10) {
      Frame(*world);
      ++frames;
    }
    if (!engine::SceneManager::GetSceneByName("Level_001")) state.SkipWithError("the level did not load");
    ++restarts;
  }
  state.counters["allocs_per_restart"] =
      static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(restarts);
}
BENCHMARK(BM_GameSceneRestart)->Unit(benchmark::kMillisecond);

// A whole-game frame on Level_001 (no traffic of its own) with a spawner of N oncoming cars placed
// along the road and kept full: the cars' steering, bend limit, road checks and physics.
void BM_GameFrameTraffic(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  auto world = StartGame(0);
  if (cars > 0) {
    game::Level* level = game::Level::Ins();
    nlohmann::json waypoints = nlohmann::json::array();
    for (int i = 40; i >= 2; --i) {
      const float t = static_cast<float>(i) / 42;
      const engine::math::Vector3 right =
          engine::math::Vector3::Cross(engine::math::Vector3::up(), level->spline.GetForward(t)).normalized();
      const engine::math::Vector3 p = level->spline.GetPoint(t) + right * -2.6f;
      waypoints.push_back({{"name", std::to_string(i)}, {"transform", {{"position", {p.x, p.y, p.z}}}}});
    }
    engine::Resources::Register("Bench/Traffic",
                                {{"name", "bench traffic"},
                                 {"components",
                                  {{{"type", "Traffic"},
                                    {"wayPointsParent", "bench traffic/waypoints"},
                                    {"automaticllyStart", true},
                                    {"initAmoutOfVehicles", cars},
                                    {"maxVehicles", cars},
                                    {"onlyInit", true},
                                    {"minP", 0.02f},
                                    {"maxP", 0.98f},
                                    {"maxSpeed", 6}}}},
                                 {"children", {{{"name", "waypoints"}, {"children", waypoints}}}}});
    engine::Instantiate(engine::TemplateRef{"Bench/Traffic"});
  }
  world->input().SetSourceHeld(kFinger, true);
  Frame(*world);
  game::Upgrades::SetCurrentFuel(1e6f);
  for (int i = 0; i < 180; ++i) Frame(*world);

  MeasureFrames(state, *world);
  int alive = 0, riding = 0;
  for (auto* t : engine::FindObjectsOfType<game::Traffic>()) alive += t->vehiclesAmount;
  for (auto* v : engine::FindObjectsOfType<game::TrafficVehicle>()) riding += v->riding() ? 1 : 0;
  state.counters["cars"] = alive;
  state.counters["riding"] = riding;  // far from the truck, riding their path at the end
}
// 300 frames: five seconds, short of the finish and of the first cars' path end.
BENCHMARK(BM_GameFrameTraffic)
    ->ArgName("cars")
    ->Arg(0)
    ->Arg(4)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

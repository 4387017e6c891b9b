// A full headless frame (logic, drive controller, physics) of the first level with each garage
// truck driving in the shipped main scene, and its heap allocations per frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/alloc_counter.h"
#include "bench/cast_counter.h"
#include "bench/game_fixture.h"
#include "game/run/game_manager.h"

namespace {

void BM_LevelFrameWithTruckDriving(benchmark::State& state) {
  auto world = bench::StartGame(0, static_cast<int>(state.range(0)));
  bench::DriveToSpeed(*world);

  const std::uint64_t allocs0 = bench::AllocationCount(), bulletAllocs0 = bench::BulletAllocationCount();
  const std::uint64_t casts0 = bench::CastCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    bench::Frame(*world);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(frames);
  state.counters["bullet_allocs_per_frame"] =
      static_cast<double>(bench::BulletAllocationCount() - bulletAllocs0) / static_cast<double>(frames);
  state.counters["casts_per_frame"] =
      static_cast<double>(bench::CastCount() - casts0) / static_cast<double>(frames);
  state.counters["run_live"] = game::GameManager::RunLive() ? 1 : 0;
}
// 600 frames: ten seconds of driving, still short of the finish.
BENCHMARK(BM_LevelFrameWithTruckDriving)->Arg(0)->Arg(2)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

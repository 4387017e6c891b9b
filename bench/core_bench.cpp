// One frame of a world with 1,000 components (no physics), and allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace {

struct Spin : engine::Component {
  float angle = 0;
  void Update() override {
    // The angle grows by 90 a second, so a frame of 1/60 s adds 1.5.
    angle += engine::Time::deltaTime() * 90;
    transform().SetLocalRotation(engine::math::Quaternion::Euler(0, angle, 0));
  }
  void FixedUpdate() override { angle += 0.001f; }
};

void BM_FrameWith1000Components(benchmark::State& state) {
  engine::World world;
  // 250 objects with four components each make the 1,000; the four on one object all write the
  // same transform.
  for (int i = 0; i < 250; ++i) {
    auto* g = engine::GameObject::Create("obj");
    for (int c = 0; c < 4; ++c) g->AddComponent<Spin>();
  }
  // Ten frames run before the first reading, so what the first frames allocate stays out of the
  // average.
  for (int i = 0; i < 10; ++i) world.Step(1.0 / 60);
  std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) world.Step(1.0 / 60);
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                                                      static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameWith1000Components);

}  // namespace

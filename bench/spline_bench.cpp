// Road spline costs: building a level's road once at load, and the searches the drive controller
// (every physics step) and the level start make.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/math/vector3.h"
#include "game/road/hermit_spline.h"

namespace {

using engine::math::Vector3;

// A winding, hilly 3 km road with a control point every 30 m.
std::vector<Vector3> Road3Km() {
  std::vector<Vector3> pts;
  float x = 0, z = 0, heading = 0;
  for (int i = 0; i <= 100; ++i) {
    float y = 25 * std::sin(float(i) * 0.21f) + 8 * std::sin(float(i) * 0.77f);
    pts.push_back({x, y, z});
    heading += 0.35f * std::sin(float(i) * 0.13f);
    x += 30 * std::sin(heading);
    z += 30 * std::cos(heading);
  }
  return pts;
}

const game::HermitSpline& Road() {
  static const game::HermitSpline road(Road3Km(), 10000);
  return road;
}

void SplineBuildRoad(benchmark::State& state) {
  const std::vector<Vector3> pts = Road3Km();
  for (auto _ : state) {
    game::HermitSpline s(pts, 10000);
    benchmark::DoNotOptimize(s.delta);
  }
  state.counters["length_m"] = Road().length;
  state.counters["table_points"] = static_cast<double>(Road().uniformSpline.linearPoints.size());
}
BENCHMARK(SplineBuildRoad)->Unit(benchmark::kMillisecond);

// The drive controller's per-step search: 20 m ahead of the last progress.
void SplineWindowSearch(benchmark::State& state) {
  const game::HermitSpline& road = Road();
  float progress = 0.4f;
  Vector3 truck = road.GetPoint(progress + 7 * road.delta) + Vector3{1.5f, 0.8f, 0};
  for (auto _ : state) benchmark::DoNotOptimize(road.FindProgress(truck, progress, 20));
}
BENCHMARK(SplineWindowSearch);

// The level start's search over the whole road and its extensions.
void SplineGlobalSearch(benchmark::State& state) {
  const game::HermitSpline& road = Road();
  Vector3 start = road.GetPoint(0.02f) + Vector3{0, 1, 0};
  for (auto _ : state) benchmark::DoNotOptimize(road.FindProgress(start));
}
BENCHMARK(SplineGlobalSearch)->Unit(benchmark::kMillisecond);

void SplineGetPoint(benchmark::State& state) {
  const game::HermitSpline& road = Road();
  float t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(road.GetPoint(t));
    t += 0.0001f;
    if (t > 1) t = 0;
  }
}
BENCHMARK(SplineGetPoint);

}  // namespace

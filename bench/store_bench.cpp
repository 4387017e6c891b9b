// Cost of the persistent store as the game uses it: a frame's writes committed together, a write
// outside a frame committed on its own, and a read served from the mirror.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include "engine/store/prefs.h"

namespace {

// Gives each benchmark its own throwaway store directory, so no run sees keys left by another. The
// destructor removes the directory with all its contents.
class ScratchStore {
 public:
  // mkdtemp overwrites the X's in place, so the pattern must be a writable string. On failure it
  // returns null and dir_ stays empty, which the destructor checks.
  ScratchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "torbakk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    prefs_ = engine::Prefs::OpenFile(engine::Prefs::DefaultFileIn(dir_.string()));
  }
  ~ScratchStore() {
    // The store is closed before its directory is deleted.
    prefs_.reset();
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  engine::Prefs& prefs() { return *prefs_; }
  bool onFile() const { return !prefs_->Path().empty(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::Prefs> prefs_;
};

void StoreFrameBatched(benchmark::State& state) {
  ScratchStore store;
  // Skipping before the loop makes it run no iterations; the code after it still executes.
  if (!store.onFile()) state.SkipWithError("no file store");
  engine::Prefs& prefs = store.prefs();
  // Keys are built ahead of the loop so string building is not timed.
  std::array<std::string, 5> intKeys, floatKeys;
  for (size_t i = 0; i < intKeys.size(); ++i) {
    intKeys[i] = "Level_AttemptsToWin_" + std::to_string(i);
    floatKeys[i] = "LevelBestProgress_" + std::to_string(i);
  }
  int frame = 0;
  for (auto _ : state) {
    prefs.BeginFrame();
    for (size_t i = 0; i < intKeys.size(); ++i) {
      // Values move with the frame counter, so successive frames write different data.
      prefs.SetInt(intKeys[i], frame + static_cast<int>(i));
      prefs.SetFloat(floatKeys[i], static_cast<float>(frame) * 0.01f);
    }
    prefs.EndFrame();
    ++frame;
  }
  // Five int and five float keys make ten writes per frame: 1000 iterations count as 10000 writes.
  const auto writes = static_cast<double>(state.iterations()) * 2 * static_cast<double>(intKeys.size());
  state.counters["writes/s"] = benchmark::Counter(writes, benchmark::Counter::kIsRate);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time: the cost is waiting for the disk, not the CPU.
BENCHMARK(StoreFrameBatched)->Unit(benchmark::kMicrosecond)->UseRealTime();

void StoreImmediateWrite(benchmark::State& state) {
  ScratchStore store;
  if (!store.onFile()) state.SkipWithError("no file store");
  engine::Prefs& prefs = store.prefs();
  const std::string key = "Prefs_Coins";
  int coins = 0;
  // No BeginFrame here, so each SetInt stands alone, and the growing value makes each write a real
  // change.
  for (auto _ : state) prefs.SetInt(key, ++coins);
  state.counters["writes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(StoreImmediateWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void StoreCachedRead(benchmark::State& state) {
  ScratchStore store;
  engine::Prefs& prefs = store.prefs();
  const std::string key = "Prefs_Coins";
  // The key is written once, untimed, so the loop reads an existing value.
  prefs.SetInt(key, 1234);
  for (auto _ : state) benchmark::DoNotOptimize(prefs.GetInt(key));
  state.counters["reads/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(StoreCachedRead);

}  // namespace

#pragma once
// How many raster threads a software GL driver gets. It starts one a core; on machines with many
// cores, past about half of them the extra threads shorten the frame by little and cost CPU time
// waking, waiting for each other and sharing the memory bus. The driver reads the count from the
// environment when the first context is made; hardware drivers ignore it.
#include <optional>

namespace engine {

class RasterThreads {
 public:
  static constexpr const char* kVariable = "LP_NUM_THREADS";
  // Below this many cores the driver keeps one thread a core.
  static constexpr int kFewestCores = 8;

  // The count for a machine with `cores` cores (half of them, rounded up), or nothing to leave the
  // driver's own choice: on few cores, or when `current` (the variable's value, null when unset)
  // is set, which is the player's choice and stays.
  static std::optional<int> Choose(int cores, const char* current);
};

}  // namespace engine

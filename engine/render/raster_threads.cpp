/*
 * Halves the core count, rounding up: 9 cores give 5 threads.
 */
#include "engine/render/raster_threads.h"

namespace engine {

std::optional<int> RasterThreads::Choose(int cores, const char* current) {
  if (current || cores < kFewestCores) return std::nullopt;
  return (cores + 1) / 2;
}

}  // namespace engine

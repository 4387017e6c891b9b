#pragma once
// Counts heap allocations in the benchmark binary (global operator new is replaced once here),
// so benchmarks can report allocations per operation.
#include <cstdint>

namespace bench {
std::uint64_t AllocationCount();
}

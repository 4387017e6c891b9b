#pragma once
// Counts heap allocations in the benchmark binary (global operator new is replaced once here),
// so benchmarks can report allocations per operation. Bullet allocates through its own aligned
// allocator, not operator new; those are counted apart.
#include <cstdint>

namespace bench {
std::uint64_t AllocationCount();
// Allocations made by Bullet (btAlignedAlloc) since the start.
std::uint64_t BulletAllocationCount();
}  // namespace bench

#pragma once
// Counts heap allocations in the benchmark binary (global operator new is replaced once here),
// so benchmarks can report allocations per operation. Bullet allocates through its own aligned
// allocator, not operator new, which our block pool serves; its trips to the heap are counted apart.
#include <cstdint>

namespace bench {
std::uint64_t AllocationCount();
// Heap allocations Bullet's block pool made since the start (new slabs and large blocks).
std::uint64_t BulletAllocationCount();
}  // namespace bench

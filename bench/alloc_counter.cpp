#include "bench/alloc_counter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> gAllocs{0};
std::atomic<std::uint64_t> gBulletAllocs{0};

// Bullet's aligned allocator stays its own and takes its memory from these; a block it took from
// malloc before the hook was set is freed the same way.
void* BulletAlloc(std::size_t n) {
  gBulletAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n);
}
void BulletFree(void* p) { std::free(p); }
const bool kBulletHook = [] {
  btAlignedAllocSetCustom(BulletAlloc, BulletFree);
  return true;
}();
}  // namespace

namespace bench {
std::uint64_t AllocationCount() { return gAllocs.load(std::memory_order_relaxed); }
std::uint64_t BulletAllocationCount() { return gBulletAllocs.load(std::memory_order_relaxed); }
}  // namespace bench

void* operator new(std::size_t n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

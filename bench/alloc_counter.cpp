/*
 * Every replaced operator new ends in one of two helpers, which add one to a shared atomic counter
 * and take the block from malloc or aligned_alloc; every delete hands its block to free. The
 * throwing forms turn a null block into bad_alloc, while the nothrow forms return it as it is. The
 * counter is never reset, so a caller takes the difference of two readings.
 */
#include "bench/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/physics/physics.h"

namespace {
// Constant-initialised, so allocations made by static constructors before main are counted too.
// Relaxed order is enough because the number guards no other data.
std::atomic<std::uint64_t> gAllocs{0};
}  // namespace

namespace bench {
std::uint64_t AllocationCount() { return gAllocs.load(std::memory_order_relaxed); }
std::uint64_t BulletAllocationCount() { return engine::Physics::bulletHeapAllocations(); }
}  // namespace bench

// Every form is replaced, so that each block is freed by the allocator that made it (the library's
// temporary buffers use the nothrow form) and each is counted.
namespace {
void* Allocate(std::size_t n) noexcept {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the throwing forms would take for a failure, so an empty
  // request asks for one byte.
  return std::malloc(n ? n : 1);
}
void* AllocateAligned(std::size_t n, std::align_val_t al) noexcept {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(al);
  // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at 64
  // become 163 / 64 * 64 = 128.
  return std::aligned_alloc(a, (n + a - 1) / a * a);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
// Goes through the single-object form, which counts the block once and does the throwing.
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = AllocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(n, a);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

#include "engine/physics/detail/bullet_block_pool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine::bullet_block_pool {

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 32;  // blocks of 16 to 512 bytes (Bullet adds its alignment room)
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// A slab holds blocks of one size class; the slabs are never given back, so the pool keeps the
// most a scene ever held at once.
struct Slab {
  std::uintptr_t begin;
  std::size_t sizeClass;
};

struct Pool {
  std::mutex mutex;
  std::array<FreeBlock*, kClasses> free{};
  std::vector<Slab> slabs;  // sorted by begin
  std::atomic<std::uint64_t> heapAllocations{0};
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // lives until exit: Bullet frees blocks from static destructors
  return *pool;
}

void Refill(Pool& pool, std::size_t sizeClass) {
  const std::size_t size = (sizeClass + 1) * kStep;
  auto* slab = static_cast<unsigned char*>(std::malloc(kSlabBytes));
  if (slab == nullptr) return;
  pool.heapAllocations.fetch_add(1, std::memory_order_relaxed);
  const auto begin = reinterpret_cast<std::uintptr_t>(slab);
  pool.slabs.insert(std::upper_bound(pool.slabs.begin(), pool.slabs.end(), begin,
                                     [](std::uintptr_t b, const Slab& s) { return b < s.begin; }),
                    Slab{begin, sizeClass});
  for (std::size_t off = 0; off + size <= kSlabBytes; off += size) {
    auto* block = reinterpret_cast<FreeBlock*>(slab + off);
    block->next = pool.free[sizeClass];
    pool.free[sizeClass] = block;
  }
}

// The slab a block lies in, or null when the heap made it.
const Slab* SlabOf(const Pool& pool, std::uintptr_t p) {
  auto it = std::upper_bound(pool.slabs.begin(), pool.slabs.end(), p,
                             [](std::uintptr_t b, const Slab& s) { return b < s.begin; });
  if (it == pool.slabs.begin()) return nullptr;
  --it;
  return p < it->begin + kSlabBytes ? &*it : nullptr;
}

void* Allocate(std::size_t n) {
  Pool& pool = ThePool();
  if (n == 0) n = 1;
  if (n > kClasses * kStep) {
    pool.heapAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
  }
  const std::size_t sizeClass = (n - 1) / kStep;
  std::lock_guard lock(pool.mutex);
  if (pool.free[sizeClass] == nullptr) Refill(pool, sizeClass);
  FreeBlock* block = pool.free[sizeClass];
  if (block == nullptr) return nullptr;
  pool.free[sizeClass] = block->next;
  return block;
}

void Free(void* p) {
  if (p == nullptr) return;
  Pool& pool = ThePool();
  {
    std::lock_guard lock(pool.mutex);
    if (const Slab* slab = SlabOf(pool, reinterpret_cast<std::uintptr_t>(p))) {
      auto* block = static_cast<FreeBlock*>(p);
      block->next = pool.free[slab->sizeClass];
      pool.free[slab->sizeClass] = block;
      return;
    }
  }
  std::free(p);
}

}  // namespace

void Install() {
  static const bool installed = [] {
    ThePool();
    btAlignedAllocSetCustom(Allocate, Free);
    return true;
  }();
  (void)installed;
}

std::uint64_t HeapAllocations() { return ThePool().heapAllocations.load(std::memory_order_relaxed); }

}  // namespace engine::bullet_block_pool

#include "engine/physics/detail/bullet_block_pool.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace engine {
namespace {

TEST(BulletBlockPool, SmallBlocksComeBackWithoutTheHeapAndLargeOnesStillWork) {
  bullet_block_pool::Install();
  // Warm the size classes, then churn them as the broadphase does: no new trip to the heap.
  std::vector<void*> blocks;
  for (int size : {8, 48, 200, 256})
    for (int i = 0; i < 100; ++i) blocks.push_back(btAlignedAlloc(size, 16));
  for (void* b : blocks) btAlignedFree(b);
  const auto before = bullet_block_pool::HeapAllocations();
  for (int round = 0; round < 10; ++round) {
    blocks.clear();
    for (int size : {8, 48, 200, 256})
      for (int i = 0; i < 100; ++i) {
        auto* b = static_cast<unsigned char*>(btAlignedAlloc(size, 16));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
        b[0] = b[size - 1] = static_cast<unsigned char>(round);
        blocks.push_back(b);
      }
    for (void* b : blocks) btAlignedFree(b);
  }
  EXPECT_EQ(bullet_block_pool::HeapAllocations(), before);

  // A block too big for the pool goes to the heap and comes back to it.
  auto* big = static_cast<unsigned char*>(btAlignedAlloc(100000, 16));
  ASSERT_NE(big, nullptr);
  big[99999] = 1;
  EXPECT_EQ(bullet_block_pool::HeapAllocations(), before + 1);
  btAlignedFree(big);
}

TEST(BulletBlockPool, InstallingAgainKeepsWhatWasHandedOut) {
  bullet_block_pool::Install();
  void* kept = btAlignedAlloc(32, 16);
  bullet_block_pool::Install();
  btAlignedFree(kept);
  void* again = btAlignedAlloc(32, 16);
  EXPECT_NE(again, nullptr);
  btAlignedFree(again);
}

}  // namespace
}  // namespace engine

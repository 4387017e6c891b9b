#pragma once
// Bullet takes all its memory through btAlignedAlloc. Its broadphase frees a tree node when a body
// moves between the moving and the resting set and makes a new one in the other, so a scene with
// moving traffic went to the heap every frame. Small blocks are kept on free lists per size instead
// and handed out again; larger ones go to the heap as before.
#include <cstdint>

namespace engine::bullet_block_pool {
// Makes the pool Bullet's allocator. Idempotent and safe to call from any thread; blocks Bullet took
// before it are still freed to the heap.
void Install();
// Times the pool went to the heap since the start: a new slab of small blocks or a large block.
std::uint64_t HeapAllocations();
}  // namespace engine::bullet_block_pool

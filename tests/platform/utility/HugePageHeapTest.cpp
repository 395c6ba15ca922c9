#include <quillora/platform/utility/HugePageHeap.h>

#include "tests/support/Testing.h"

#include <random>

namespace Kestrava::Tests {
namespace {

TEST(HugePageHeap, BlocksNeverOverlapAndGapsAreUsedAgain) {
  HugePageHeap heap;
  std::mt19937 random(1);
  std::map<char*, size_t> blocks;
  for (int step = 0; step < 5000; ++step) {
    if (blocks.size() > 60) {
      const auto victim = std::next(blocks.begin(), static_cast<int>(random() % blocks.size()));
      heap.deallocate(victim->first, victim->second);
      blocks.erase(victim);
    }
    const size_t size = 1 + random() % (size_t{64} << random() % 18);
    const auto [block, isNew] = blocks.emplace(static_cast<char*>(heap.allocate(size)), size);
    ASSERT_TRUE(isNew);
    ASSERT_TRUE(block == blocks.begin() || std::prev(block)->first + std::prev(block)->second <= block->first);
    ASSERT_TRUE(std::next(block) == blocks.end() || block->first + size <= std::next(block)->first);
    block->first[size - 1] = 1;
  }
  for (const auto& [block, size] : blocks) heap.deallocate(block, size);

  void* three[] = {heap.allocate(2000), heap.allocate(2000), heap.allocate(2000)};
  heap.deallocate(three[1], 2000);
  heap.deallocate(three[0], 2000);
  EXPECT_EQ(heap.allocate(4000), three[0]);
  heap.deallocate(three[0], 4000);
  heap.deallocate(three[2], 2000);
}

TEST(HugePageHeap, HonoursEveryAlignment) {
  HugePageHeap heap;
  // Leaves the next block of a slab at an odd multiple of 16 bytes.
  void* offset = heap.allocate(80);
  for (const size_t size : {size_t{1}, size_t{100}, size_t{5000}, size_t{16} << 20}) {
    for (const size_t alignment : {size_t{1}, size_t{16}, size_t{64}, size_t{4096}}) {
      void* block = heap.allocate(size, alignment);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << size << " bytes at " << alignment;
      heap.deallocate(block, size, alignment);
    }
  }
  heap.deallocate(offset, 80);
}

}  // namespace
}  // namespace Kestrava::Tests

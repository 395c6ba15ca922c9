/*
 * Checks a heap whose callers hand back the size, and any special alignment, along with the
 * pointer. One test drives it with random traffic and compares neighbouring blocks, one tries
 * alignments, and the last asks the system which pages of freed blocks are still in memory. Each
 * test empties its heap before it ends.
 */
#include <quillora/platform/utility/HugePageHeap.h>

#include "tests/support/Testing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>

namespace Kestrava::Tests {
namespace {

TEST(HugePageHeap, BlocksNeverOverlapAndGapsAreUsedAgain) {
  HugePageHeap heap;
  // The fixed seed gives the same run each time, so a failure can be repeated.
  std::mt19937 random(1);
  // Ordered by address, so an overlap shows by comparing a new block with its two neighbours
  // alone.
  std::map<char*, size_t> blocks;
  for (int step = 0; step < 5000; ++step) {
    if (blocks.size() > 60) {
      const auto victim = std::next(blocks.begin(), static_cast<int>(random() % blocks.size()));
      heap.deallocate(victim->first, victim->second);
      blocks.erase(victim);
    }
    // The shift runs from 0 to 17, so the bound runs from 64 bytes to 8 MiB and small sizes come
    // up as often as large ones.
    const size_t size = 1 + random() % (size_t{64} << random() % 18);
    const auto [block, isNew] = blocks.emplace(static_cast<char*>(heap.allocate(size)), size);
    ASSERT_TRUE(isNew);
    ASSERT_TRUE(block == blocks.begin() || std::prev(block)->first + std::prev(block)->second <= block->first);
    ASSERT_TRUE(std::next(block) == blocks.end() || block->first + size <= std::next(block)->first);
    // Touches the last byte, which would crash if the block reached past mapped memory.
    block->first[size - 1] = 1;
  }
  for (const auto& [block, size] : blocks) heap.deallocate(block, size);

  void* three[] = {heap.allocate(2000), heap.allocate(2000), heap.allocate(2000)};
  // The middle block goes first, then the one before it. 4000 bytes fit at the first address only
  // if the two gaps of 2000 were joined.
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

/// The bytes of the whole pages within [`start`, `start + size`) that are resident.
size_t residentWithin(const char* start, size_t size) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // The start is rounded up and the end down: with pages of 4096, 10000 bytes from address 100
  // count as the one page from 4096 to 8192.
  const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + page - 1) / page * page;
  const uintptr_t last = (reinterpret_cast<uintptr_t>(start) + size) / page * page;
  // Without a whole page the subtraction below would wrap around.
  if (first >= last) return 0;
  std::vector<unsigned char> pages((last - first) / page);
  // A range that is no longer mapped makes the call fail, and counts as not resident.
  if (mincore(reinterpret_cast<void*>(first), last - first, pages.data()) != 0) return 0;
  return std::count_if(pages.begin(), pages.end(), [](unsigned char flags) { return flags & 1; }) * page;
}

// Every other block of two full slabs is freed, so that no gap joins another: no cache counts that room, and it stayed
// resident, 8 MB here, until the slab emptied. The blocks that stay keep their bytes.
TEST(HugePageHeap, GivesBackTheFreeRoomBetweenItsBlocks) {
  constexpr size_t Size = 200 << 10, Count = 80;
  const auto freeEveryOther = [&](HugePageHeap& heap, std::vector<char*>& blocks) {
    for (size_t i = 0; i < Count; ++i) {
      blocks.push_back(static_cast<char*>(heap.allocate(Size)));
      std::memset(blocks.back(), static_cast<int>(i), Size);
    }
    for (size_t i = 1; i < Count; i += 2) heap.deallocate(blocks[i], Size);
  };
  const auto keptOf = [&](const std::vector<char*>& blocks) {
    size_t kept = 0;
    // These blocks are already freed, so only their addresses are used and their bytes are not
    // read.
    for (size_t i = 1; i < Count; i += 2) kept += residentWithin(blocks[i], Size);
    return kept;
  };
  const auto allBlocksHold = [&](const std::vector<char*>& blocks) {
    for (size_t i = 0; i < Count; i += 2) {
      if (std::any_of(blocks[i], blocks[i] + Size, [&](char c) { return c != static_cast<char>(i); })) return false;
    }
    return true;
  };
  const auto freeTheRest = [&](HugePageHeap& heap, const std::vector<char*>& blocks) {
    for (size_t i = 0; i < Count; i += 2) heap.deallocate(blocks[i], Size);
  };

  HugePageHeap heap;
  std::vector<char*> blocks;
  freeEveryOther(heap, blocks);
  EXPECT_LE(keptOf(blocks), HugePageHeap::MostKept) << "bytes of freed blocks still resident";
  EXPECT_LE(heap.getKeptBytes(), HugePageHeap::MostKept);
  EXPECT_TRUE(allBlocksHold(blocks));
  freeTheRest(heap, blocks);

  // While its owner drops everything, nothing goes back piecemeal; what is left then goes at once.
  HugePageHeap dropped;
  std::vector<char*> droppedBlocks;
  {
    const HugePageHeap::Dropping dropping(dropped);
    freeEveryOther(dropped, droppedBlocks);
    // Shows that the scope really holds the room back; otherwise the check after it would prove
    // nothing.
    EXPECT_GT(keptOf(droppedBlocks), HugePageHeap::MostKept);
  }
  EXPECT_LE(keptOf(droppedBlocks), HugePageHeap::MostKept);
  EXPECT_TRUE(allBlocksHold(droppedBlocks));
  freeTheRest(dropped, droppedBlocks);
}

}  // namespace
}  // namespace Kestrava::Tests

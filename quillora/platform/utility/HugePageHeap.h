#pragma once

#include <quillora/platform/utility/Api.h>

#include <map>
#include <memory_resource>
#include <mutex>
#include <set>

namespace Kestrava::Brimvale::Utility {

/// Cuts many middling blocks from a few slabs on huge pages, which cost far less to touch for the first time than the
/// small pages that each block would get by itself. Safe from any thread.
///
/// Nobody counts what a heap holds beyond its live blocks, so that is bounded. Once more than `MostKept` of the free
/// room between its blocks has been touched, the whole pages of its largest gaps go back to the system until half of
/// that is left; a page that a gap shares with a block stays. An empty slab waits in a pool that all heaps share, up to
/// `MostPooled`, for the next heap that needs one, and is unmapped beyond that; a block too large for a slab has a
/// mapping of its own. So the process holds at most its live blocks, `MostKept` and two pages a gap for each heap, and
/// `MostPooled`.
class HugePageHeap final : public std::pmr::memory_resource {
 public:
  static constexpr size_t MostKept = size_t{1} << 20;
  static constexpr size_t MostPooled = size_t{64} << 20;

  /// While one lives, what is freed is not given back piecemeal: its owner is dropping all of its blocks, and the slabs
  /// that empty go to the pool whole, as the next heap wants them.
  class Dropping {
   public:
    explicit Dropping(HugePageHeap& heap);
    Dropping(const Dropping&) = delete;
    Dropping& operator=(const Dropping&) = delete;
    ~Dropping();

   private:
    HugePageHeap& heap_;
  };

  HugePageHeap() = default;
  HugePageHeap(const HugePageHeap&) = delete;
  HugePageHeap& operator=(const HugePageHeap&) = delete;

  /// The bytes of free room between blocks that have been touched and not given back since.
  size_t getKeptBytes() const;

 private:
  struct Gap {
    size_t size;
    /// Of its bytes, how many may still be resident.
    size_t touched;
  };

  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* block, size_t bytes, size_t alignment) override;
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  void addGap(std::byte* start, Gap gap);
  void removeGap(std::byte* start, size_t size);
  void giveBackLargestGaps();

  mutable std::mutex mutex_;
  std::map<std::byte*, Gap> gapsByStart_;
  std::set<std::pair<size_t, std::byte*>> gapsBySize_;
  size_t touched_ = 0;
  int dropping_ = 0;
};

}  // namespace Kestrava::Brimvale::Utility

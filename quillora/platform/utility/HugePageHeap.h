#pragma once

#include <quillora/platform/utility/Api.h>

#include <map>
#include <memory_resource>
#include <mutex>
#include <set>

namespace Kestrava::Brimvale::Utility {

/// Cuts many middling blocks from a few slabs on huge pages, which cost far less to touch for the first time than the
/// small pages that each block would get by itself. An empty slab goes back to the system. Safe from any thread.
class HugePageHeap final : public std::pmr::memory_resource {
 public:
  HugePageHeap() = default;
  HugePageHeap(const HugePageHeap&) = delete;
  HugePageHeap& operator=(const HugePageHeap&) = delete;

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* block, size_t bytes, size_t alignment) override;
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  void addGap(std::byte* start, size_t size);
  void removeGap(std::byte* start, size_t size);

  std::mutex mutex_;
  std::map<std::byte*, size_t> gapsByStart_;
  std::set<std::pair<size_t, std::byte*>> gapsBySize_;
};

}  // namespace Kestrava::Brimvale::Utility

#include <quillora/platform/utility/HugePageHeap.h>
#include <quillora/platform/utility/Memory.h>

namespace Kestrava::Brimvale::Utility {
namespace {

constexpr size_t Granule = alignof(std::max_align_t);
constexpr size_t SlabSize = size_t{8} << 20;

/// The rest keeps the gaps of two neighbouring slabs from joining.
constexpr size_t UsableSize = SlabSize - Granule;

/// Tiny blocks would keep slabs alive for little, and large ones get huge pages anyway.
constexpr size_t SmallestInSlab = 64;
constexpr size_t LargestInSlab = SlabSize / 2;

bool belongsInSlab(size_t bytes) { return bytes >= SmallestInSlab && bytes <= LargestInSlab; }

size_t roundedUp(size_t bytes) { return (bytes + Granule - 1) / Granule * Granule; }

}  // namespace

void* HugePageHeap::do_allocate(size_t bytes, size_t alignment) {
  if (alignment > Granule) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  if (!belongsInSlab(bytes)) return Memory::allocate(bytes);
  bytes = roundedUp(bytes);

  const std::scoped_lock lock(mutex_);
  const auto bestFit = gapsBySize_.lower_bound({bytes, nullptr});
  const bool fits = bestFit != gapsBySize_.end();
  const auto [size, start] =
      fits ? *bestFit : std::pair(UsableSize, static_cast<std::byte*>(Memory::allocate(SlabSize)));
  if (fits) removeGap(start, size);
  if (size > bytes) addGap(start + bytes, size - bytes);
  return start;
}

void HugePageHeap::do_deallocate(void* block, size_t bytes, size_t alignment) {
  if (alignment > Granule) return std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  if (!belongsInSlab(bytes)) return Memory::release(block);
  auto* start = static_cast<std::byte*>(block);
  size_t size = roundedUp(bytes);

  const std::scoped_lock lock(mutex_);
  if (const auto after = gapsByStart_.find(start + size); after != gapsByStart_.end()) {
    size += after->second;
    removeGap(after->first, after->second);
  }
  if (auto before = gapsByStart_.lower_bound(start);
      before != gapsByStart_.begin() && (--before)->first + before->second == start) {
    start = before->first;
    size += before->second;
    removeGap(before->first, before->second);
  }
  if (size == UsableSize) return Memory::release(start);
  addGap(start, size);
}

void HugePageHeap::addGap(std::byte* start, size_t size) try {
  gapsByStart_.emplace(start, size);
  gapsBySize_.emplace(size, start);
} catch (const std::bad_alloc&) {
  // A gap that cannot be noted merely goes unused.
}

void HugePageHeap::removeGap(std::byte* start, size_t size) {
  gapsByStart_.erase(start);
  gapsBySize_.erase({size, start});
}

}  // namespace Kestrava::Brimvale::Utility

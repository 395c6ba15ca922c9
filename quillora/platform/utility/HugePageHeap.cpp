#include <quillora/platform/utility/HugePageHeap.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <tuple>
#include <vector>

namespace Kestrava::Brimvale::Utility {
namespace {

constexpr size_t Granule = alignof(std::max_align_t);
constexpr size_t HugePage = size_t{2} << 20;
constexpr size_t SlabSize = size_t{8} << 20;

/// The rest keeps the gaps of two neighbouring slabs from joining.
constexpr size_t UsableSize = SlabSize - Granule;

/// Tiny blocks would keep slabs alive for little, and large ones get huge pages anyway.
constexpr size_t SmallestInSlab = 64;
constexpr size_t LargestInSlab = SlabSize / 2;

size_t roundedUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

const size_t PageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));

/// Gives the system the whole pages within [`start`, `end`); they read as zeros when touched again.
void giveBack(const std::byte* start, const std::byte* end) {
  const uintptr_t first = roundedUp(reinterpret_cast<uintptr_t>(start), PageSize);
  const uintptr_t last = reinterpret_cast<uintptr_t>(end) / PageSize * PageSize;
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

/// A mapping of its own that starts on a huge page, so that all of it can be huge pages, and so that nothing of it
/// outlives its release in the general heap, where nobody would count it.
std::byte* map(size_t bytes) {
  bytes = roundedUp(bytes, PageSize);
  void* mapped = mmap(nullptr, bytes + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* const start = static_cast<std::byte*>(mapped);
  auto* const aligned = start + (HugePage - reinterpret_cast<uintptr_t>(start) % HugePage) % HugePage;
  if (aligned > start) munmap(start, aligned - start);
  if (aligned < start + HugePage) munmap(aligned + bytes, start + HugePage - aligned);
  madvise(aligned, bytes, MADV_HUGEPAGE);
  return aligned;
}

void unmap(void* block, size_t bytes) { munmap(block, roundedUp(bytes, PageSize)); }

/// Empty slabs, with whatever of them is still resident, for the next heap that needs one: a view that loads after
/// another ends then touches no fresh page, and a walk that empties a slab at each container maps none.
class SlabPool {
 public:
  /// A slab, and whether it comes from the pool, and so may still hold pages.
  std::pair<std::byte*, bool> take() {
    {
      const std::scoped_lock lock(mutex_);
      if (!slabs_.empty()) {
        std::byte* slab = slabs_.back();
        slabs_.pop_back();
        return {slab, true};
      }
    }
    return {map(SlabSize), false};
  }

  void put(std::byte* slab) {
    {
      const std::scoped_lock lock(mutex_);
      if (slabs_.size() < HugePageHeap::MostPooled / SlabSize) return slabs_.push_back(slab);
    }
    unmap(slab, SlabSize);
  }

 private:
  std::mutex mutex_;
  std::vector<std::byte*> slabs_ = reserved();

  static std::vector<std::byte*> reserved() {
    std::vector<std::byte*> slabs;
    slabs.reserve(HugePageHeap::MostPooled / SlabSize);
    return slabs;
  }
};

/// Never destroyed, since heaps of static objects may give back slabs while the process ends.
SlabPool& slabPool() {
  static auto* const pool = new SlabPool;
  return *pool;
}

}  // namespace

HugePageHeap::Dropping::Dropping(HugePageHeap& heap) : heap_(heap) {
  const std::scoped_lock lock(heap_.mutex_);
  ++heap_.dropping_;
}

HugePageHeap::Dropping::~Dropping() {
  const std::scoped_lock lock(heap_.mutex_);
  if (--heap_.dropping_ == 0 && heap_.touched_ > MostKept) heap_.giveBackLargestGaps();
}

size_t HugePageHeap::getKeptBytes() const {
  const std::scoped_lock lock(mutex_);
  return touched_;
}

void* HugePageHeap::do_allocate(size_t bytes, size_t alignment) {
  if (alignment > Granule || bytes < SmallestInSlab) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  if (bytes > LargestInSlab) return map(bytes);
  bytes = roundedUp(bytes, Granule);

  const std::scoped_lock lock(mutex_);
  const auto bestFit = gapsBySize_.lower_bound({bytes, nullptr});
  std::byte* start = nullptr;
  Gap gap{UsableSize, 0};
  if (bestFit != gapsBySize_.end()) {
    start = bestFit->second;
    gap = gapsByStart_.find(start)->second;
    removeGap(start, gap.size);
  } else {
    bool isPooled = false;
    std::tie(start, isPooled) = slabPool().take();
    // What is left of a slab from the pool is taken to be resident, as it may be: the heap's bound covers it.
    if (isPooled) gap.touched = UsableSize;
  }
  // Which of a gap's bytes were touched is not kept, so the rest is taken to hold all that may be.
  if (gap.size > bytes) addGap(start + bytes, {gap.size - bytes, std::min(gap.touched, gap.size - bytes)});
  return start;
}

void HugePageHeap::do_deallocate(void* block, size_t bytes, size_t alignment) {
  if (alignment > Granule || bytes < SmallestInSlab) {
    return std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  }
  if (bytes > LargestInSlab) return unmap(block, bytes);
  auto* start = static_cast<std::byte*>(block);
  Gap gap{roundedUp(bytes, Granule), roundedUp(bytes, Granule)};

  const std::scoped_lock lock(mutex_);
  if (const auto after = gapsByStart_.find(start + gap.size); after != gapsByStart_.end()) {
    const Gap next = after->second;
    removeGap(after->first, next.size);
    gap = {gap.size + next.size, gap.touched + next.touched};
  }
  if (auto before = gapsByStart_.lower_bound(start);
      before != gapsByStart_.begin() && (--before)->first + before->second.size == start) {
    const auto [previousStart, previous] = *before;
    removeGap(previousStart, previous.size);
    start = previousStart;
    gap = {gap.size + previous.size, gap.touched + previous.touched};
  }
  if (gap.size == UsableSize) return slabPool().put(start);
  addGap(start, gap);
  if (touched_ > MostKept && dropping_ == 0) giveBackLargestGaps();
}

void HugePageHeap::giveBackLargestGaps() {
  for (auto gap = gapsBySize_.rbegin(); gap != gapsBySize_.rend() && touched_ > MostKept / 2; ++gap) {
    Gap& noted = gapsByStart_.find(gap->second)->second;
    if (noted.touched == 0) continue;
    giveBack(gap->second, gap->second + noted.size);
    touched_ -= noted.touched;
    noted.touched = 0;
  }
}

void HugePageHeap::addGap(std::byte* start, Gap gap) try {
  const auto noted = gapsByStart_.emplace(start, gap).first;
  try {
    gapsBySize_.emplace(gap.size, start);
  } catch (const std::bad_alloc&) {
    gapsByStart_.erase(noted);
    throw;
  }
  touched_ += gap.touched;
} catch (const std::bad_alloc&) {
  // A gap that cannot be noted merely goes unused, and its pages back to the system.
  giveBack(start, start + gap.size);
}

void HugePageHeap::removeGap(std::byte* start, size_t size) {
  const auto gap = gapsByStart_.find(start);
  touched_ -= gap->second.touched;
  gapsByStart_.erase(gap);
  gapsBySize_.erase({size, start});
}

}  // namespace Kestrava::Brimvale::Utility

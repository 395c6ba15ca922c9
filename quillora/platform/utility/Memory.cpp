#include <quillora/platform/utility/Memory.h>
#include <quillora/platform/utility/PhysicalMemory.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace Kestrava::Brimvale::Utility::Memory {

void* allocate(size_t bytes) {
  constexpr size_t HugePage = size_t{2} << 20;
  void* block = nullptr;
  if (bytes < 2 * HugePage) {
    block = std::malloc(bytes > 0 ? bytes : 1);
  } else if (posix_memalign(&block, HugePage, bytes) == 0) {
    madvise(block, bytes, MADV_HUGEPAGE);
  }
  if (!block) throw std::bad_alloc();
  return block;
}

void release(void* block) noexcept { std::free(block); }

size_t physicalSize() { return static_cast<size_t>(std::max(sysconf(_SC_PHYS_PAGES), 0L)) * sysconf(_SC_PAGESIZE); }

}  // namespace Kestrava::Brimvale::Utility::Memory

#include <quillora/platform/engine/cloud/PointCache.h>
#include <quillora/platform/utility/PhysicalMemory.h>

#include <algorithm>

namespace Kestrava::Quillora::SDK::Engine {

uint64_t PointCache::limitFor(uint64_t usableMemory) {
  constexpr uint64_t FourGiB = uint64_t{4} << 30;
  return usableMemory <= FourGiB ? DefaultLimit : std::min(usableMemory / 3, FourGiB);
}

uint64_t PointCache::getSharedLimit() {
  // Refinement asks before each container that it loads, and what the process may use takes reading files.
  static const uint64_t forThisMachine = limitFor(Memory::usableSize());
  const uint64_t limit = sharedLimit_;
  return limit == UnsetLimit ? forThisMachine : limit;
}

}  // namespace Kestrava::Quillora::SDK::Engine

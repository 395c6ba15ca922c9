#include <quillora/platform/engine/cloud/PointCache.h>
#include <quillora/platform/utility/PhysicalMemory.h>

#include <algorithm>

namespace Kestrava::Quillora::SDK::Engine {

uint64_t PointCache::limitFor(uint64_t physicalMemory) {
  constexpr uint64_t FourGiB = uint64_t{4} << 30;
  return physicalMemory <= FourGiB ? DefaultLimit : std::min(physicalMemory / 3, FourGiB);
}

uint64_t PointCache::getSharedLimit() {
  // Refinement asks before each container that it loads, and the memory of the machine takes a call to the system.
  static const uint64_t forThisMachine = limitFor(Memory::physicalSize());
  const uint64_t limit = sharedLimit_;
  return limit == UnsetLimit ? forThisMachine : limit;
}

}  // namespace Kestrava::Quillora::SDK::Engine

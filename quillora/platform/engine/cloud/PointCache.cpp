#include <quillora/platform/engine/cloud/PointCache.h>
#include <quillora/platform/utility/PhysicalMemory.h>

#include <algorithm>

namespace Kestrava::Quillora::SDK::Engine {

uint64_t PointCache::limitFor(uint64_t physicalMemory) {
  constexpr uint64_t FourGiB = uint64_t{4} << 30;
  return physicalMemory <= FourGiB ? DefaultLimit : std::min(physicalMemory / 3, FourGiB);
}

uint64_t PointCache::getSharedLimit() {
  const uint64_t limit = sharedLimit_;
  return limit == UnsetLimit ? limitFor(Memory::physicalSize()) : limit;
}

}  // namespace Kestrava::Quillora::SDK::Engine

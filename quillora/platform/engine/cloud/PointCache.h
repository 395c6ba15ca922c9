#pragma once

#include <quillora/platform/utility/HugePageHeap.h>

#include <atomic>
#include <cstdint>

namespace Kestrava::Quillora::SDK::Engine {

/// The memory of the points that a project's containers hold, and its account. Safe from any thread.
class PointCache {
 public:
  static constexpr uint64_t DefaultLimit = uint64_t{512} << 20;

  uint64_t getBytes() const { return bytes_; }
  uint64_t getLimit() const { return limit_; }
  void setLimit(uint64_t bytes) { limit_ = bytes; }

  HugePageHeap& getHeap() { return heap_; }
  void noteResize(uint64_t oldBytes, uint64_t newBytes) { bytes_ += newBytes - oldBytes; }

  /// A number that is larger on every call, by which containers tell how recently they were used.
  uint64_t tick() { return ++clock_; }

 private:
  HugePageHeap heap_;
  std::atomic<uint64_t> bytes_ = 0;
  std::atomic<uint64_t> limit_ = DefaultLimit;
  std::atomic<uint64_t> clock_ = 0;
};

}  // namespace Kestrava::Quillora::SDK::Engine

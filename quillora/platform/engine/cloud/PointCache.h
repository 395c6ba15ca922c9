#pragma once

#include <quillora/platform/utility/HugePageHeap.h>

#include <atomic>
#include <cstdint>

namespace Kestrava::Quillora::SDK::Engine {

/// The memory of the points that a project's containers hold, and its account. Safe from any thread. Each cache keeps
/// to its own limit, and all caches of the process together to a shared one.
class PointCache {
 public:
  static constexpr uint64_t DefaultLimit = uint64_t{512} << 20;

  /// A third of the memory that the process may use, from the default up to 4 GiB.
  static uint64_t limitFor(uint64_t usableMemory);

  uint64_t getBytes() const { return bytes_; }
  uint64_t getLimit() const { return limit_; }
  void setLimit(uint64_t bytes) { limit_ = bytes; }

  /// Of all caches of the process; the limit is that for the memory that the process may use
  /// (the machine's, or less where its control group sets a limit) until it is set.
  static uint64_t getSharedBytes() { return sharedBytes_; }
  static uint64_t getSharedLimit();
  static void setSharedLimit(uint64_t bytes) { sharedLimit_ = bytes; }

  HugePageHeap& getHeap() { return heap_; }
  void noteResize(uint64_t oldBytes, uint64_t newBytes) {
    bytes_ += newBytes - oldBytes;
    sharedBytes_ += newBytes - oldBytes;
  }

  /// A number that is larger on every call, by which containers tell how recently they were used. All caches share
  /// it, so that the least recently used of all can go first.
  uint64_t tick() { return ++clock_; }

 private:
  static constexpr uint64_t UnsetLimit = ~uint64_t{0};

  inline static std::atomic<uint64_t> sharedBytes_ = 0;
  inline static std::atomic<uint64_t> sharedLimit_ = UnsetLimit;
  inline static std::atomic<uint64_t> clock_ = 0;

  HugePageHeap heap_;
  std::atomic<uint64_t> bytes_ = 0;
  std::atomic<uint64_t> limit_ = DefaultLimit;
};

}  // namespace Kestrava::Quillora::SDK::Engine

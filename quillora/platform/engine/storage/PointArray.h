#pragma once

#include <quillora/platform/engine/storage/PointRecords.h>

#include <memory>
#include <memory_resource>
#include <span>
#include <utility>

namespace Kestrava::Quillora::SDK::Engine {

/// Records of either kind.
class PointArray {
 public:
  /// The heap must outlive the array and any that it is moved into.
  explicit PointArray(bool isLidar = false, std::pmr::memory_resource* heap = std::pmr::new_delete_resource())
      : isLidar_(isLidar), storage_(nullptr, {heap, 0}) {}

  /// A copy lies on the ordinary heap.
  PointArray copy() const {
    PointArray other(isLidar_);
    other.resize(size());
    std::ranges::copy(bytes(), other.bytes().begin());
    return other;
  }

  unsigned size() const { return storage_ ? size_ : 0; }

  /// The bytes of the storage, which may have room for more records than there are.
  size_t capacityBytes() const { return storage_ ? storage_.get_deleter().capacity : 0; }

  /// Keeps the leading records, and the storage when that is large enough; new records are unset.
  void resize(unsigned count) {
    reserve(count);
    size_ = count;
  }

  /// Makes room for `count` records, so that growing up to that moves nothing. The size stays.
  void reserve(unsigned count) {
    const size_t needed = count * (isLidar_ ? sizeof(VoxelLidarPoint) : sizeof(VoxelTerrestialPoint));
    if (needed <= capacityBytes()) return;
    std::pmr::memory_resource* heap = storage_.get_deleter().heap;
    Storage larger(static_cast<std::byte*>(heap->allocate(needed)), {heap, needed});
    std::ranges::copy(bytes(), larger.get());
    storage_ = std::move(larger);
  }

  /// Empties the array for records of the given kind, and keeps the storage.
  void reset(bool isLidar) {
    resize(0);
    isLidar_ = isLidar;
  }

  /// Calls `work` with the span of the records, whichever kind they are.
  template <class Work>
  decltype(auto) visit(Work&& work) {
    return isLidar_ ? work(records<VoxelLidarPoint>()) : work(records<VoxelTerrestialPoint>());
  }
  template <class Work>
  decltype(auto) visit(Work&& work) const {
    return isLidar_ ? work(as<VoxelLidarPoint>()) : work(as<VoxelTerrestialPoint>());
  }

  /// Empty in an array of the other kind.
  template <class Record>
  std::span<const Record> as() const {
    return records<Record>().first(isLidar_ == std::is_same_v<Record, VoxelLidarPoint> ? size() : 0);
  }

  std::span<std::byte> bytes() {
    return visit([](auto points) { return std::as_writable_bytes(points); });
  }
  std::span<const std::byte> bytes() const {
    return visit([](auto points) { return std::as_bytes(points); });
  }

 private:
  struct Release {
    void operator()(std::byte* block) const { heap->deallocate(block, capacity); }
    std::pmr::memory_resource* heap;
    size_t capacity;
  };
  using Storage = std::unique_ptr<std::byte, Release>;

  template <class Record>
  std::span<Record> records() const {
    return {reinterpret_cast<Record*>(storage_.get()), size()};
  }

  bool isLidar_;
  unsigned size_ = 0;
  Storage storage_;
};

}  // namespace Kestrava::Quillora::SDK::Engine

#pragma once

#include <quillora/platform/common/PZBuffer.h>
#include <quillora/platform/engine/storage/PointRecords.h>

#include <span>
#include <utility>

namespace Kestrava::Quillora::SDK::Engine {

/// Records of either kind.
class PointArray {
 public:
  explicit PointArray(bool isLidar = false) : isLidar_(isLidar) {}

  unsigned size() const { return isLidar_ ? lidar_.GetSize() : terrestrial_.GetSize(); }

  /// Keeps the leading records and the storage; new records are unset.
  void resize(unsigned count) { isLidar_ ? lidar_.ResizeForOverwrite(count) : terrestrial_.ResizeForOverwrite(count); }

  /// Empties the array for records of the given kind, and keeps the storage.
  void reset(bool isLidar) {
    resize(0);
    isLidar_ = isLidar;
  }

  /// Calls `work` with the span of the records, whichever kind they are.
  template <class Work>
  decltype(auto) visit(Work&& work) {
    return isLidar_ ? work(std::span(lidar_)) : work(std::span(terrestrial_));
  }
  template <class Work>
  decltype(auto) visit(Work&& work) const {
    return isLidar_ ? work(std::span(lidar_)) : work(std::span(terrestrial_));
  }

  /// Each is empty in an array of the other kind.
  std::span<const VoxelTerrestialPoint> terrestrial() const { return terrestrial_; }
  std::span<const VoxelLidarPoint> lidar() const { return lidar_; }

  template <class Record>
  std::span<const Record> as() const {
    return std::get<std::span<const Record>>(std::pair(terrestrial(), lidar()));
  }

  std::span<std::byte> bytes() {
    return visit([](auto points) { return std::as_writable_bytes(points); });
  }
  std::span<const std::byte> bytes() const {
    return visit([](auto points) { return std::as_bytes(points); });
  }

 private:
  bool isLidar_;
  PZBuffer<VoxelTerrestialPoint> terrestrial_;
  PZBuffer<VoxelLidarPoint> lidar_;
};

}  // namespace Kestrava::Quillora::SDK::Engine

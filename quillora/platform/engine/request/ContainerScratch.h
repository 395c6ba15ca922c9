#pragma once

#include <quillora/platform/engine/storage/ContainerContent.h>
#include <quillora/platform/engine/storage/ScanFile.h>

namespace Kestrava::Quillora::SDK::Engine {

/// The one buffer through which a request streams its containers, past the cache.
class ContainerScratch {
 public:
  /// Reads a container's levels up to `level`, and those side arrays that are among the `ScanFlag`s of `attributes`.
  void read(const ScanReader& reader, const ContainerEntry& entry, int level, uint32_t attributes);

  /// Keeps the points for which `keeps(record, index)` is true, in their order.
  template <class Predicate>
  void keepIf(Predicate keeps) {
    content_.points.visit([&](auto records) { compact(records, keeps); });
    content_.points.resize(levelEnds_.back());
  }

  /// Keeps the points of the levels up to `level`, and of the finer ones the first in each cell of that level that has
  /// none yet, which then count as points of `level`.
  void keepOneInEachCell(int level, int edgeLog2);

  uint32_t size() const { return content_.points.size(); }

  /// The side arrays may be longer than the points.
  const ContainerContent& getContent() const { return content_; }

  /// The container's minimum corner.
  const PZVector3d& getCorner() const { return corner_; }

  /// Of the points that are left.
  const LevelEnds& getLevelEnds() const { return levelEnds_; }

 private:
  template <class Record, class Predicate>
  void compact(std::span<Record> records, Predicate& keeps) {
    const bool hasSegmentIds = !content_.segmentIds.empty(), hasTimeStamps = !content_.timeStamps.empty();
    uint32_t next = 0, kept = 0;
    for (uint32_t& levelEnd : levelEnds_) {
      for (const uint32_t end = levelEnd; next < end; ++next) {
        // Copying first and counting afterwards spares a branch that could not be predicted.
        const bool isKept = keeps(records[next], next);
        records[kept] = records[next];
        if (hasSegmentIds) content_.segmentIds[kept] = content_.segmentIds[next];
        if (hasTimeStamps) content_.timeStamps[kept] = content_.timeStamps[next];
        kept += isKept;
      }
      levelEnd = kept;
    }
  }

  ContainerContent content_;
  PZVector3d corner_;
  LevelEnds levelEnds_{};
};

}  // namespace Kestrava::Quillora::SDK::Engine

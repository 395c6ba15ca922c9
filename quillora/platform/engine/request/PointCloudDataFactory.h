#pragma once

#include <quillora/platform/engine/request/GenericPointCloudData.h>
#include <quillora/platform/engine/request/PointSieve.h>

#include <limits>

namespace Kestrava::Quillora::SDK::Engine {

/// How many of the points that pass are wanted. Whatever is left out is left out evenly over space.
struct PointDensity {
  static constexpr uint64_t All = std::numeric_limits<uint64_t>::max();

  /// In metres; 0 or less for every point.
  double precision = 0;
  double percentage = 100;
  uint64_t maxCount = All;
};

/// Requests run on the caller's thread and leave the cache alone. They throw when points cannot be produced.
namespace PointCloudDataFactory {

/// `attributes` are the `ScanFlag`s of the arrays wanted beside the positions.
std::unique_ptr<GenericPointCloudData> generatePointCloudData(const PointCriteria& criteria,
                                                              const PointDensity& density, uint32_t attributes);

uint64_t getPointDataCount(const PointCriteria& criteria, double precision);

/// From the directories alone, and never below the exact count.
uint64_t getApproximatePointDataCount(const PointCriteria& criteria, double precision);

}  // namespace PointCloudDataFactory
}  // namespace Kestrava::Quillora::SDK::Engine

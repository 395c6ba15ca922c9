#pragma once

#include <quillora/platform/baseapi/FilterPtr.h>
#include <quillora/platform/common/PZTransform.h>

namespace Kestrava::Quillora::SDK::BaseAPI {

/// Decides which parts of space are kept. Coordinates are metres in the frame in which the host sees points. Whoever
/// receives a filter keeps a clone, never the object itself. Its tests may run on a query's worker thread and on the
/// calling thread at once, so they must only read.
class QUILLORA_API APZSpatialFilter {
 public:
  enum FilterResult { Inside = 0, Outside = 1, Intersects = 2 };
  enum class FilterType { Plane = 1, MultiPlane = 2, Box = 3, Cylinder = 4, Polygon = 5, Inverse = 6, Multi = 7 };

  virtual ~APZSpatialFilter();

  /// For the box between two corners of three doubles each. `Inside` and `Outside` must hold for all of the box;
  /// `Intersects` is always safe, and has its points tested one by one.
  virtual FilterResult checkVoxel(const double* min, const double* max) const = 0;

  /// `Inside` or `Outside`.
  virtual FilterResult checkPoint(const double* xyz) const = 0;

  /// `checkPoint` for each of `count` points.
  virtual void checkPointList(const double* x, const double* y, const double* z, unsigned int count,
                              FilterResult* results) const;

  /// A new filter that keeps `transform * p` where this one keeps p. Null stands for a filter that keeps everything.
  virtual APZSpatialFilter* transformFilter(const PZTransform& transform) const = 0;
  virtual APZSpatialFilter* clone() const = 0;

  /// Destroys what `clone` or `transformFilter` returned.
  virtual void free();

  virtual FilterType getType() const = 0;
};

using SpatialFilterPtr = FilterPtr<APZSpatialFilter>;

}  // namespace Kestrava::Quillora::SDK::BaseAPI

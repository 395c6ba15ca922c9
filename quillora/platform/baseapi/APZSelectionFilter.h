#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>

namespace Kestrava::Quillora::SDK::BaseAPI {

/// A volume that a host has selected, in the frame that points are delivered in. It is only asked, never kept, so it
/// needs no more than the two tests of `APZSpatialFilter`.
class QUILLORA_API APZSelectionFilter {
 public:
  virtual ~APZSelectionFilter() = default;

  virtual APZSpatialFilter::FilterResult checkVoxel(const double* min, const double* max) const = 0;
  virtual APZSpatialFilter::FilterResult checkPoint(const double* xyz) const = 0;
};

}  // namespace Kestrava::Quillora::SDK::BaseAPI

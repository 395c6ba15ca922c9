#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>
#include <quillora/platform/common/PZBox.h>

namespace Kestrava::Quillora::SDK::Engine {

/// A host's spatial filter as it applies to the points of one scan. Containers are judged in the scan's frame, by a
/// copy of the filter moved there once; points are judged by the host's own rule at the positions that the host is
/// given. A moved filter is not quite the host's: rounding shifts its faces, and some kinds change form, as a box that
/// becomes planes. So a container counts as wholly inside or outside only when its box, widened by more than moving the
/// filter and the points can round away, is; one near a face has each of its points tested.
class FilterInScan {
 public:
  FilterInScan() = default;

  /// `transform` takes the scan's frame to the host's, and `scanBox` holds all of its points, in the scan's frame. A
  /// null filter, or one that moves to null, keeps everything.
  FilterInScan(const APZSpatialFilter* hostFilter, const PZTransform& transform, const PZBox& scanBox);

  explicit operator bool() const { return inScan_ != nullptr; }

  /// For a box in the scan's frame: `Inside` and `Outside` hold for every point in it, wherever it is delivered.
  APZSpatialFilter::FilterResult checkVoxel(const PZBox& box) const;

  /// Whether a point that the host is given at `delivered` passes.
  bool keeps(const PZVector3d& delivered) const {
    return !inHost_ || inHost_->checkPoint(delivered.data()) != APZSpatialFilter::Outside;
  }

 private:
  SpatialFilterPtr inScan_;

  /// Made as the moved one is, with the identity, so that both follow the same rules; for the filters of the library
  /// it decides exactly as the host's own.
  SpatialFilterPtr inHost_;

  /// How far the moved filter's faces may lie from where the host's are, in metres along the scan's axes.
  double margin_ = 0;
};

}  // namespace Kestrava::Quillora::SDK::Engine

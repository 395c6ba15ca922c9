#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>
#include <quillora/platform/common/PZBuffer.h>
#include <quillora/platform/common/PZProjection.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Keeps the points whose x and y under projection × transform lie in a polygon, by the even-odd rule. There is no
/// division by w, so the volume is an endless prism whatever the projection. An empty polygon keeps nothing.
class QUILLORA_API PZPolySpatialFilter : public APZSpatialFilter {
 public:
  PZPolySpatialFilter(const PZBuffer<PZVector2d>& polygon, const PZTransform& transform,
                      const PZProjection& projection);

  /// The prism over a flat polygon in space, along `normal` (three doubles). Give the identity as the projection.
  PZPolySpatialFilter(const PZBuffer<PZVector3d>& points, const double* normal, const PZProjection& projection);
  ~PZPolySpatialFilter() override;

  /// Starts over, as the first constructor does. Not while another thread tests with the filter.
  void init(const PZBuffer<PZVector2d>& polygon, const PZTransform& transform, const PZProjection& projection);

  FilterResult checkVoxel(const double* min, const double* max) const override;
  FilterResult checkPoint(const double* xyz) const override;
  APZSpatialFilter* transformFilter(const PZTransform& transform) const override;
  APZSpatialFilter* clone() const override;
  FilterType getType() const override { return FilterType::Polygon; }

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Kestrava::Quillora::SDK::Interface

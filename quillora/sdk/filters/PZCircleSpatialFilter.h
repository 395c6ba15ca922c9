#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Keeps an endless cylinder with its surface, or a sphere when the axis is zero. A scale stretches it.
class QUILLORA_API PZCircleSpatialFilter : public APZSpatialFilter {
 public:
  /// A point on the axis and its direction, three doubles each; the direction may have any length. The radius is in
  /// metres, and its sign does not count.
  PZCircleSpatialFilter(const double* center, const double* axis, double radius);
  ~PZCircleSpatialFilter() override;

  FilterResult checkVoxel(const double* min, const double* max) const override;
  FilterResult checkPoint(const double* xyz) const override;
  APZSpatialFilter* transformFilter(const PZTransform& transform) const override;
  APZSpatialFilter* clone() const override;
  FilterType getType() const override { return FilterType::Cylinder; }

 private:
  struct QUILLORA_INTERNAL Impl;
  explicit PZCircleSpatialFilter(const Impl& impl);

  std::unique_ptr<Impl> impl_;
};

}  // namespace Kestrava::Quillora::SDK::Interface

#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Keeps an axis-aligned box with its faces. Turned or scaled, it becomes a multi filter of six planes, with them too.
class QUILLORA_API PZBoxSpatialFilter : public APZSpatialFilter {
 public:
  /// Three doubles each.
  PZBoxSpatialFilter(const double* min, const double* max);
  ~PZBoxSpatialFilter() override;

  FilterResult checkVoxel(const double* min, const double* max) const override;
  FilterResult checkPoint(const double* xyz) const override;
  APZSpatialFilter* transformFilter(const PZTransform& transform) const override;
  APZSpatialFilter* clone() const override;
  FilterType getType() const override { return FilterType::Box; }

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Kestrava::Quillora::SDK::Interface

#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Keeps what a clone of `filter` drops; everything when that is null.
class QUILLORA_API PZInverseFilter : public APZSpatialFilter {
 public:
  explicit PZInverseFilter(const APZSpatialFilter* filter) : member_(cloneOf(filter)) {}

  FilterResult checkVoxel(const double* min, const double* max) const override;
  FilterResult checkPoint(const double* xyz) const override;
  APZSpatialFilter* transformFilter(const PZTransform& transform) const override;
  APZSpatialFilter* clone() const override;
  FilterType getType() const override { return FilterType::Inverse; }

 private:
  SpatialFilterPtr member_;
};

/// Keeps what all of its members keep, or what any does.
class QUILLORA_API PZMultiSpatialFilter : public APZSpatialFilter {
 public:
  enum SetOperation { Intersection = 0, Union = 1 };

  explicit PZMultiSpatialFilter(SetOperation operation);
  ~PZMultiSpatialFilter() override;

  /// Adds a clone. Null is ignored.
  void addFilter(const APZSpatialFilter* filter);

  FilterResult checkVoxel(const double* min, const double* max) const override;
  FilterResult checkPoint(const double* xyz) const override;
  APZSpatialFilter* transformFilter(const PZTransform& transform) const override;
  APZSpatialFilter* clone() const override;
  FilterType getType() const override { return FilterType::Multi; }

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Kestrava::Quillora::SDK::Interface

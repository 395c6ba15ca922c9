#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>
#include <quillora/platform/common/PZBuffer.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Keeps the points with ax + by + cz + d > 0. A point on the plane is outside.
class QUILLORA_API PZPlaneSpatialFilter : public APZSpatialFilter {
 public:
  /// Four doubles: a, b, c and d.
  explicit PZPlaneSpatialFilter(const double* plane);
  ~PZPlaneSpatialFilter() override;

  FilterResult checkVoxel(const double* min, const double* max) const override;
  FilterResult checkPoint(const double* xyz) const override;
  APZSpatialFilter* transformFilter(const PZTransform& transform) const override;
  APZSpatialFilter* clone() const override;
  FilterType getType() const override { return FilterType::Plane; }

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

/// Keeps the points with ax + by + cz + d ≥ 0 for all of its planes. A point on a plane is inside.
class QUILLORA_API PZMultiPlaneSpatialFilter : public APZSpatialFilter {
 public:
  PZMultiPlaneSpatialFilter();
  PZMultiPlaneSpatialFilter(const PZMultiPlaneSpatialFilter& other);
  ~PZMultiPlaneSpatialFilter() override;

  void AddPlane(double a, double b, double c, double d);
  void AddPlane(const double* plane) { AddPlanes(plane, 1); }

  /// Four doubles for each plane.
  void AddPlanes(const double* planes, unsigned int count);
  void ClearPlanes();
  unsigned int GetPlaneCount() const { return GetPlanes().GetSize(); }
  const PZBuffer<PZVector4d>& GetPlanes() const;

  /// Lends the filter a record, or takes it back with null. `checkVoxel` then notes there the planes that cut the box,
  /// and `checkPoint` tests only those, so the filter serves one thread at a time. A clone shares the record.
  void SetIntersectedPlanes(PZBuffer<unsigned int>* record) const;
  const PZBuffer<unsigned int>* GetIntersectedPlanes() const;

  /// So many leading planes are applied by the host's renderer: they still drop whole boxes, but no single points.
  void SetPlanesOnGPU(unsigned int count);
  unsigned int GetPlanesOnGPU() const;

  FilterResult checkVoxel(const double* min, const double* max) const override;
  FilterResult checkPoint(const double* xyz) const override;
  APZSpatialFilter* transformFilter(const PZTransform& transform) const override;
  APZSpatialFilter* clone() const override;
  FilterType getType() const override { return FilterType::MultiPlane; }

 private:
  struct QUILLORA_INTERNAL Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Kestrava::Quillora::SDK::Interface

/*
 * Answers an attribute filter by reading the point anew on each call; it holds only a reference,
 * so the point must outlive it.
 */
#pragma once

#include <quillora/platform/baseapi/APZAttributeFilter.h>
#include <quillora/platform/common/NormalUtils.h>
#include <quillora/platform/engine/storage/PointRecords.h>

namespace Kestrava::Quillora::SDK::Interface {

/// Shows a point record or a leaf node to an attribute filter.
template <class Point>
class PZPointAttributes final : public IPZPointAttributes {
 public:
  explicit PZPointAttributes(const Point& point) : point_(point) {}

  unsigned int GetColor(unsigned int* color) const override {
    // The pointer may be null, as the packed value is also returned.
    if (color) *color = point_.getRGBA();
    return point_.getRGBA();
  }
  unsigned char GetIntensity() const override { return intensityOf(point_.getRGBA()); }
  void GetNormal(float* normal) const override {
    // A normal takes three floats in the table, so index 5 copies floats 15 to 17.
    std::copy_n(NormalUtils::getNormals() + size_t{3} * point_.getNormalIndex(), 3, normal);
  }
  unsigned char GetLidarClassification() const override { return point_.getLidarClassification(); }

 private:
  const Point& point_;
};

}  // namespace Kestrava::Quillora::SDK::Interface

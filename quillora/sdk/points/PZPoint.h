#pragma once

#include <quillora/platform/common/NormalUtils.h>
#include <quillora/platform/common/PZTransform.h>
#include <quillora/platform/engine/storage/PointRecords.h>
#include <quillora/sdk/points/PZColor.h>

namespace Kestrava::Quillora::SDK::Interface {

/// The table of unit normals, three floats for each normal index.
inline const float* GetNormalBuffer() { return NormalUtils::getNormals(); }

/// What the two packed points that voxels and visitors hand out have in common.
template <class Record>
class PZPackedPoint {
 public:
  /// Millimetres from the voxel's minimum corner, along the scan's own axes.
  PZVector3f GetWorldCoord() const { return record_.getWorldCoord(); }

  /// In metres, given the voxel's minimum corner and the scan's transform.
  PZVector3d GetTransformedWorldCoord(const PZVector3d& origin, const PZTransform& transform) const {
    return transform * positionOf(record_, origin);
  }

  /// Alpha holds the intensity.
  PZColorRGBAb GetRGBA() const {
    const auto [r, g, b, a] = unpackRGBA(record_.getRGBA());
    return {r, g, b, a};
  }

  /// Three floats, along the scan's own axes.
  const float* GetNormal() const { return GetNormalBuffer() + size_t{3} * record_.getNormalIndex(); }

  /// In a fill: whether it is clipped, filtered, deleted or in a hidden region, and so should not be drawn.
  bool IsHidden() const { return record_.isClipped() || record_.isFiltered(); }

  bool operator==(const PZPackedPoint&) const = default;

 protected:
  Record record_;
};

/// The 12-byte point of a terrestrial scan.
class PZPointTerrestrial : public PZPackedPoint<VoxelTerrestialPoint> {
 public:
  /// Keeps the low 12 bits of each value's whole part.
  void SetWorldCoord(float x, float y, float z) { record_.setWorldCoord(lowBits(x), lowBits(y), lowBits(z)); }
  void SetWorldCoord(const PZVector3f& p) { SetWorldCoord(p.x, p.y, p.z); }

  void SetRGBA(const PZColorRGBAb& color) { SetRGBA(color.r, color.g, color.b, color.a); }
  void SetRGBA(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    record_.setRGBA(packRGBA({r, g, b, 0}, a));
  }

  unsigned char GetRegionIndex() const { return record_.getRegionIndex(); }
  void SetRegionIndex(unsigned char region) { record_.setRegionIndex(region); }

 private:
  /// A coordinate has 12 bits.
  static constexpr float CoordinateSpan = 1 << 12;

  static uint32_t lowBits(float value) {
    return std::isfinite(value) ? static_cast<int>(std::fmod(value, CoordinateSpan)) : 0;
  }
};

/// The 20-byte point of a lidar scan.
class PZPointLidar : public PZPackedPoint<VoxelLidarPoint> {
 public:
  int GetNormalIndex() const { return static_cast<int>(record_.getNormalIndex()); }
  unsigned char GetLidarClassification() const { return record_.getLidarClassification(); }

  /// The point's region.
  unsigned char GetLayerInfo() const { return record_.getRegionIndex(); }
};

static_assert(sizeof(PZPointTerrestrial) == sizeof(VoxelTerrestialPoint) &&
              sizeof(PZPointLidar) == sizeof(VoxelLidarPoint));

}  // namespace Kestrava::Quillora::SDK::Interface

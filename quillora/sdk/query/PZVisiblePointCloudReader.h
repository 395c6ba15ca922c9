#pragma once

#include <quillora/sdk/data/IPZData.h>
#include <quillora/sdk/query/IPZVisiblePointVisitor.h>

namespace Kestrava::Quillora::SDK::Interface {

struct LocalScanInfo {
  PZScanProperties properties;
  unsigned int firstVoxel = 0;
  unsigned int voxelCount = 0;

  bool operator==(const LocalScanInfo&) const = default;
};

struct LocalVoxelInfo {
  unsigned int firstPoint = 0;
  unsigned int pointCount = 0;
  PZVector3d basePosition;

  bool operator==(const LocalVoxelInfo& other) const {
    return firstPoint == other.firstPoint && pointCount == other.pointCount && equals(basePosition, other.basePosition);
  }
};

/// Keeps the terrestrial points of the last fill; those of lidar scans are skipped. Derive from it, and pass the leaf's
/// corners on to the second `BeginLeafNode`. Indices out of range give empty answers.
class QUILLORA_API PZVisiblePointCloudReader : public IPZVisiblePointVisitor {
 public:
  explicit PZVisiblePointCloudReader(IPZData* data) : data_(data) {}

  void BeginProject() override;
  void EndProject() override {}
  void BeginScan(const PZScanProperties& properties) override;
  void EndScan() override {}
  using IPZVisiblePointVisitor::BeginLeafNode;
  void EndLeafNode() override {}
  void ProcessPoints(const void* points, int count) override;
  virtual void BeginLeafNode(const PZVector3d& min, const PZVector3d& max);

  unsigned int GetPointCount() const { return points_.GetSize(); }
  const PZPointTerrestrial* GetPointData() const { return points_.GetData(); }
  unsigned int GetScanCount() const { return scans_.GetSize(); }
  const PZScanProperties& GetScanProperties(unsigned int scan) const { return scanAt(scan).properties; }
  unsigned int GetScanVoxelCount(unsigned int scan) const { return scanAt(scan).voxelCount; }

  /// `voxel` counts within the scan.
  unsigned int GetVoxelPointStart(unsigned int scan, unsigned int voxel) const {
    return voxelAt(scan, voxel).firstPoint;
  }
  unsigned int GetVoxelPointCount(unsigned int scan, unsigned int voxel) const {
    return voxelAt(scan, voxel).pointCount;
  }
  const PZVector3d& GetVoxelBasePosition(unsigned int scan, unsigned int voxel) const {
    return voxelAt(scan, voxel).basePosition;
  }

  /// In the frame that views are in.
  PZVector3d GetPointPosition(const PZPointTerrestrial* point, unsigned int scan, unsigned int voxel) const;

 private:
  const LocalScanInfo& scanAt(unsigned int scan) const;
  const LocalVoxelInfo& voxelAt(unsigned int scan, unsigned int voxel) const;

  PZBuffer<PZPointTerrestrial> points_{4096};
  PZBuffer<LocalScanInfo> scans_{32};
  PZBuffer<LocalVoxelInfo> voxels_{1024};
  PZAutoPtr<IPZData> data_;
};

}  // namespace Kestrava::Quillora::SDK::Interface

#pragma once

#include <quillora/sdk/query/PZWorldQuery.h>

namespace Kestrava::Quillora::SDK::Interface {

/// A query whose fills are made up, so that a host can exercise its drawing: a row of unit cubes, each with the same
/// random points, of the kind of the first scan.
class PZFakeQuery final : public PZWorldQuery {
 public:
  PZFakeQuery(IPZData* data, int leafCount, int pointCount);

  void FillPointCloudBuffer(IPZView* view, IPZVisiblePointVisitor* visitor, int maxPoints) override;

  /// None of its points is hidden.
  bool GetSkipHiddenPoints() const override { return false; }

 private:
  const VoxelTreeRunTime* firstScan() const;

  const int leafCount_;
  PointArray points_;
};

}  // namespace Kestrava::Quillora::SDK::Interface

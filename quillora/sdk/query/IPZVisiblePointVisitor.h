#pragma once

#include <quillora/sdk/query/QueryRecords.h>

namespace Kestrava::Quillora::SDK::Interface {

/// What a point visitor is told of each container.
struct PZLeafNodeInfo {
  /// The cube, in the scan's own frame. Points count their millimetres from `min`.
  PZVector3d min, max;
  int containerIndex = -1;

  /// The region that all its points are in, or -1.
  int regionIndex = -1;

  /// Always 0: the library makes no temporary selections.
  int temporarySelection = 0;
};

/// Receives a view's points, on the thread that fills. Every `BeginScan` is preceded by `EndLeafNode` and `EndScan`,
/// the first one too.
class QUILLORA_API IPZVisiblePointVisitor {
 public:
  virtual void BeginProject() = 0;
  virtual void EndProject() = 0;
  virtual void BeginScan(const PZScanProperties& properties) = 0;
  virtual void EndScan() = 0;
  virtual void BeginLeafNode(const PZLeafNodeInfo& leaf) = 0;
  virtual void EndLeafNode() = 0;

  /// `PZPointTerrestrial` or `PZPointLidar` records, by the scan's kind, valid during the call. Unless the query skips
  /// hidden points, those are among them: ask `IsHidden`. The container is locked meanwhile, so do not fill, pick, stop
  /// or release the query from here.
  virtual void ProcessPoints(const void* points, int count) = 0;

  virtual ~IPZVisiblePointVisitor() = default;
};

}  // namespace Kestrava::Quillora::SDK::Interface

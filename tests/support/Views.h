#pragma once

#include "tests/support/Cloud.h"

#include <condition_variable>
#include <map>

namespace Kestrava::Tests {

using Query = PZAutoPtr<APZQuery>;

/// What one fill delivered.
struct Fill final : IPZVisiblePointVisitor {
  Fill(APZQuery& query, IPZView* view, int maxPoints = -1) { query.FillPointCloudBuffer(view, this, maxPoints); }

  void BeginProject() override { calls += '('; }
  void EndProject() override { calls += ')'; }
  void BeginScan(const PZScanProperties& properties) override;
  void EndScan() override { calls += ']'; }
  void BeginLeafNode(const PZLeafNodeInfo& leaf) override;
  void EndLeafNode() override { calls += '>'; }
  void ProcessPoints(const void* points, int count) override;

  /// One character for each call: brackets for project, scan and leaf, and a dot for points.
  std::string calls;
  std::vector<PZScanProperties> scans;
  std::vector<PZLeafNodeInfo> leaves;
  std::vector<PZVector3d> shown;
  size_t hidden = 0;
};

/// Whether both hold the same positions, in any order, to a tenth of a millimetre.
AssertionResult samePositions(std::vector<PZVector3d> actual, std::vector<PZVector3d> expected);

/// An observer that a test can wait for.
class Progress final : public IPZQueryObserver {
 public:
  void Notify(const wchar_t* message, void* viewId, float progress) override;

  /// Waits until the last notification of that view says that it is complete, and returns all since the last wait.
  std::vector<float> waitForComplete(void* viewId);
  size_t count(void* viewId);

  /// Runs inside each notification, before it is counted.
  std::function<void()> onNotify;

 private:
  std::mutex mutex_;
  std::condition_variable notified_;
  std::map<void*, std::vector<float>> heard_;
};

}  // namespace Kestrava::Tests

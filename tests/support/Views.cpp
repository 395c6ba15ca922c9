/*
 * Records what a point cloud fill delivers, compares sets of positions, and lets a test thread
 * wait for progress notifications. Progress guards its lists with one mutex, since notifications
 * may come from another thread than the one that waits.
 */
#include "tests/support/Views.h"

namespace Kestrava::Tests {

void Fill::BeginScan(const PZScanProperties& properties) {
  calls += '[';
  scans.push_back(properties);
}

void Fill::BeginLeafNode(const PZLeafNodeInfo& leaf) {
  calls += '<';
  leaves.push_back(leaf);
}

void Fill::ProcessPoints(const void* points, int count) {
  calls += '.';
  const auto take = [&](const auto* records) {
    for (const auto& point : std::span(records, count)) {
      hidden += point.IsHidden();
      // A position is resolved with the latest leaf and scan, so points may only arrive after both
      // have begun.
      if (!point.IsHidden()) shown.push_back(point.GetTransformedWorldCoord(leaves.back().min, scans.back().transform));
    }
  };
  // The kind of the latest scan decides which record type the untyped pointer is read as.
  if (scans.back().kind == PZScanProperties::Lidar) {
    take(static_cast<const PZPointLidar*>(points));
  } else {
    take(static_cast<const PZPointTerrestrial*>(points));
  }
}

AssertionResult samePositions(std::vector<PZVector3d> actual, std::vector<PZVector3d> expected) {
  if (actual.size() != expected.size())
    return AssertionFailure() << actual.size() << " points instead of " << expected.size();

  // A slanted direction, along which no two points of a grid are level.
  const auto along = [](const PZVector3d& p) { return p.dot({1, std::numbers::pi, std::numbers::e}); };
  // Sorted this way, a binary search finds the narrow band of candidates around each expected
  // point, and only those are compared in full.
  std::ranges::sort(actual, {}, along);
  for (const PZVector3d& point : expected) {
    auto candidate = std::ranges::lower_bound(actual, along(point) - 1e-4, {}, along);
    while (candidate != actual.end() && along(*candidate) < along(point) + 1e-4 && !equals(*candidate, point, 1e-4))
      ++candidate;
    if (candidate == actual.end() || !equals(*candidate, point, 1e-4))
      return AssertionFailure() << PrintToString(point) << " is missing";
  }
  return AssertionSuccess();
}

void Progress::Notify(const wchar_t* message, void* viewId, float progress) {
  EXPECT_STREQ(message, L"LOD Ready");
  // Called before the lock is taken, so the callback can use count() without a deadlock.
  if (onNotify) onNotify();
  const std::scoped_lock lock(mutex_);
  heard_[viewId].push_back(progress);
  notified_.notify_all();
}

std::vector<float> Progress::waitForComplete(void* viewId) {
  std::unique_lock lock(mutex_);
  // The reference survives the wait, because insertions for other views do not move map nodes.
  std::vector<float>& heard = heard_[viewId];
  notified_.wait(lock, [&] { return !heard.empty() && heard.back() == 1; });
  // Emptying the list makes the next wait need a new completion.
  return std::exchange(heard, {});
}

size_t Progress::count(void* viewId) {
  const std::scoped_lock lock(mutex_);
  return heard_[viewId].size();
}

}  // namespace Kestrava::Tests

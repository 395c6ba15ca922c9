#pragma once

#include <quillora/platform/baseapi/APZSpatialFilter.h>
#include <quillora/platform/engine/cloud/VoxelTreeRunTime.h>
#include <quillora/platform/engine/request/FilterInScan.h>
#include <quillora/platform/engine/storage/PositionDecoder.h>
#include <quillora/platform/engine/storage/WriteBack.h>
#include <quillora/sdk/points/GenericPointAccessor.h>

#include <tuple>

namespace Kestrava::Quillora::SDK::Interface {

/// What decides about the points of one scan, in its frame, and the scan's directory while something walks it. Throws
/// `ScanFileError` when the directory cannot be read.
struct ScanScope {
  /// With the directory given, or else the one that the scan's file gives now.
  ScanScope(VoxelTreeRunTime& scan, const APZSpatialFilter* hostFilter,
            std::shared_ptr<const ScanDirectory> knownDirectory = nullptr);

  /// `Outside` also when all of the box is deleted.
  APZSpatialFilter::FilterResult judge(const PZBox& box) const;

  VoxelTreeRunTime& scan;
  std::shared_ptr<const ScanDirectory> directory;
  FilterInScan filter;
  PointRules rules;
};

/// A point collection's stay in one container. It works on a copy of the points that were loaded when it began, so
/// neither the cache nor a query's worker can take them away.
class ContainerVisit {
 public:
  /// `fraction` of the loaded points are within reach.
  ContainerVisit(std::shared_ptr<const ScanScope> scope, const VoxelContainer& container, double fraction);

  /// Both answer false, and stay, when there is no such point.
  bool moveToFirstFrom(uint32_t index);
  bool moveTo(uint32_t index);

  uint32_t getPointIndex() const { return index_; }
  IPZPointAccessor* getAccessor() const { return accessor_; }

  /// Takes up the marks of an earlier visit. False when points have been removed since, which makes them meaningless.
  bool restoreMarks(std::vector<bool> removed);

  /// Ends the visit.
  ContainerEdit takeEdit();

 private:
  template <class Record>
  bool isAvailable(const Record& point) const;
  template <class Record>
  void stepOnto(Record& point, uint32_t index);
  void noteChange();

  std::shared_ptr<const ScanScope> scope_;
  PZVector3d corner_;
  PositionDecoder decode_;
  bool straddles_;
  ContainerEdit edit_;
  uint32_t reach_;

  uint32_t index_ = 0;
  std::tuple<GenericPointAccessor<VoxelTerrestialPoint>, GenericPointAccessor<VoxelLidarPoint>> accessors_;
  IPZPointAccessor* accessor_ = nullptr;
};

}  // namespace Kestrava::Quillora::SDK::Interface

#pragma once

#include <quillora/platform/engine/request/GenericPointCloudData.h>
#include <quillora/platform/engine/request/PointSieve.h>

#include <deque>

namespace Kestrava::Quillora::SDK::Engine {

/// Hands out the points that pass in portions, each point once. It holds one container in memory, and no file open
/// between portions. Of a site it holds only the scans that its next portion reaches, each sifted when the traversal
/// first needs it, with their directories, which go once their points have been handed out.
class PointTraversal {
 public:
  /// `attributes` are `ScanFlag`s. The criteria need not outlive the call.
  PointTraversal(const PointCriteria& criteria, uint32_t attributes);

  /// Fills `data` with up to `maxPoints` further points; fewer only at the end. `precision`, in metres, applies to the
  /// containers not yet begun. Throws when points cannot be produced, and then on every later call, since the failed
  /// portion is lost.
  void next(uint32_t maxPoints, double precision, GenericPointCloudData& data);

 private:
  /// Sifts the next scan that may hold points that pass, if there is one.
  bool addSieve();
  /// Sifts as many scans ahead as the portion reaches, to size it exactly.
  uint32_t sizeOfPortion(uint32_t maxPoints, double precision);

  const uint32_t attributes_;
  /// With the traversal's own copies of the filters.
  PointCriteria criteria_;
  SpatialFilterPtr spatialFilter_;
  FilterPtr<IAttributeFilter> attributeFilter_;

  /// The scans to sift, in order: those that were shown as the traversal began, unless it includes hidden ones.
  ScanList toSift_;
  size_t nextScan_ = 0;
  /// The first is the scan of the scratch's points.
  std::deque<PointSieve> sieves_;
  /// Of the first sieve's candidates; the scratch holds the one before this one.
  size_t nextCandidate_ = 0;
  ContainerScratch scratch_;
  uint32_t handedOut_ = 0;
  bool failed_ = false;
};

}  // namespace Kestrava::Quillora::SDK::Engine

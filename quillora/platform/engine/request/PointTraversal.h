#pragma once

#include <quillora/platform/engine/request/GenericPointCloudData.h>
#include <quillora/platform/engine/request/PointSieve.h>

namespace Kestrava::Quillora::SDK::Engine {

/// Hands out the points that pass in portions, each point once. It holds one container in memory, and no file open
/// between portions.
class PointTraversal {
 public:
  /// `attributes` are `ScanFlag`s. The criteria need not outlive the call.
  PointTraversal(const PointCriteria& criteria, uint32_t attributes);

  /// Fills `data` with up to `maxPoints` further points; fewer only at the end. `precision`, in metres, applies to the
  /// containers not yet begun. Throws when points cannot be produced, and then on every later call, since the failed
  /// portion is lost.
  void next(uint32_t maxPoints, double precision, GenericPointCloudData& data);

 private:
  struct Stop {
    const PointSieve* sieve;
    PointSieve::Candidate candidate;
  };

  uint32_t sizeOfPortion(uint32_t maxPoints, double precision) const;

  const ScanList scans_;
  const uint32_t attributes_;
  const std::vector<PointSieve> sieves_;
  std::vector<Stop> stops_;

  /// The scratch holds the stop before this one.
  size_t nextStop_ = 0;
  ContainerScratch scratch_;
  uint32_t handedOut_ = 0;
  bool failed_ = false;
};

}  // namespace Kestrava::Quillora::SDK::Engine

/*
 * Streams the points that pass through one scratch container, which is refilled whenever its
 * points have been handed out. `next` first sizes the portion from the directories, then drains
 * the scratch, moves on to the next candidate and drops each sieve that is used up. The front
 * sieve, the candidate index and the count handed out carry the position from one call to the
 * next.
 */
#include <quillora/platform/engine/request/PointTraversal.h>

namespace Kestrava::Quillora::SDK::Engine {

PointTraversal::PointTraversal(const PointCriteria& criteria, uint32_t attributes)
    : attributes_(attributes),
      criteria_(criteria),
      spatialFilter_(cloneOf(criteria.spatialFilter)),
      attributeFilter_(cloneOf(criteria.attributeFilter)) {
  // Later scans are sifted during `next`, when the caller's filters may be gone, so the criteria
  // must point to the copies.
  criteria_.spatialFilter = spatialFilter_.get();
  criteria_.attributeFilter = attributeFilter_.get();
  for (VoxelTreeRunTime* scan : criteria.scans) {
    if (criteria.includeHidden || scan->isVisible()) toSift_.push_back(scan);
  }
  // A scan that cannot be read refuses the traversal as it begins, where it can.
  addSieve();
}

bool PointTraversal::addSieve() {
  while (nextScan_ < toSift_.size()) {
    // The index moves on even if this throws, so the scan would be skipped on a retry.
    std::optional<PointSieve> sieve = makeSieve(criteria_, *toSift_[nextScan_++], attributes_);
    if (!sieve) continue;
    sieves_.push_back(std::move(*sieve));
    return true;
  }
  return false;
}

void PointTraversal::next(uint32_t maxPoints, double precision, GenericPointCloudData& data) {
  if (failed_) throw std::runtime_error("an earlier portion of this traversal failed");
  // A scan that cannot be sifted is lost to the traversal.
  failed_ = true;
  const uint32_t size = sizeOfPortion(maxPoints, precision);
  // Sizing has handed out nothing yet, so a failure in `prepare` leaves the traversal usable.
  failed_ = false;
  data.prepare(size, attributes_, criteria_.scans);

  failed_ = true;
  std::optional<ScanReader> reader;
  while (data.getRoom() > 0) {
    if (handedOut_ < scratch_.size()) {
      handedOut_ += data.append(scratch_, handedOut_, data.getRoom(), sieves_.front().getScan());
      continue;
    }
    // Reached only with the scratch drained, since its points are delivered with the front sieve's
    // scan.
    if (!sieves_.empty() && nextCandidate_ == sieves_.front().getCandidates().size()) {
      reader.reset();
      sieves_.pop_front();
      nextCandidate_ = 0;
    }
    if (sieves_.empty() && !addSieve()) break;
    const PointSieve& sieve = sieves_.front();
    if (!reader) reader.emplace(sieve.makeReader());
    const PointSieve::Candidate& candidate = sieve.getCandidates()[nextCandidate_++];
    const ContainerEntry entry = reader->getEntry(candidate.container);
    sieve.read(*reader, entry, candidate, sieve.levelFor(entry, precision), attributes_, scratch_);
    handedOut_ = 0;
  }
  data.finish();
  failed_ = false;
}

uint32_t PointTraversal::sizeOfPortion(uint32_t maxPoints, double precision) {
  // With 30 points left over, bounds of 50 and 400 ahead and `maxPoints` 100, the sum stops at 480
  // and the size is 100.
  uint64_t ahead = scratch_.size() - handedOut_;
  for (size_t s = 0; ahead < maxPoints && (s < sieves_.size() || addSieve()); ++s) {
    const PointSieve& sieve = sieves_[s];
    const auto& candidates = sieve.getCandidates();
    for (size_t i = s == 0 ? nextCandidate_ : 0; i < candidates.size() && ahead < maxPoints; ++i) {
      ahead += sieve.upperBound(candidates[i], precision);
    }
  }
  return static_cast<uint32_t>(std::min<uint64_t>(ahead, maxPoints));
}

}  // namespace Kestrava::Quillora::SDK::Engine

#include <quillora/platform/engine/request/PointTraversal.h>

namespace Kestrava::Quillora::SDK::Engine {

PointTraversal::PointTraversal(const PointCriteria& criteria, uint32_t attributes)
    : scans_(criteria.scans), attributes_(attributes), sieves_(makeSieves(criteria, attributes)) {
  for (const PointSieve& sieve : sieves_) {
    for (const auto& candidate : sieve.getCandidates()) stops_.push_back({&sieve, candidate});
  }
}

void PointTraversal::next(uint32_t maxPoints, double precision, GenericPointCloudData& data) {
  if (failed_) throw std::runtime_error("an earlier portion of this traversal failed");
  data.prepare(sizeOfPortion(maxPoints, precision), attributes_, scans_);

  failed_ = true;
  std::optional<ScanReader> reader;
  const PointSieve* open = nullptr;
  while (data.getRoom() > 0) {
    if (handedOut_ < scratch_.size()) {
      handedOut_ += data.append(scratch_, handedOut_, data.getRoom(), stops_[nextStop_ - 1].sieve->getScan());
      continue;
    }
    if (nextStop_ == stops_.size()) break;
    const auto& [sieve, candidate] = stops_[nextStop_++];
    if (std::exchange(open, sieve) != sieve) reader.emplace(sieve->getScan().getFile());
    const ContainerEntry entry = reader->getEntry(candidate.container);
    sieve->read(*reader, entry, candidate, sieve->levelFor(entry, precision), attributes_, scratch_);
    handedOut_ = 0;
  }
  data.finish();
  failed_ = false;
}

uint32_t PointTraversal::sizeOfPortion(uint32_t maxPoints, double precision) const {
  uint64_t ahead = scratch_.size() - handedOut_;
  for (size_t i = nextStop_; i < stops_.size() && ahead < maxPoints; ++i) {
    ahead += stops_[i].sieve->upperBound(stops_[i].candidate, precision);
  }
  return static_cast<uint32_t>(std::min<uint64_t>(ahead, maxPoints));
}

}  // namespace Kestrava::Quillora::SDK::Engine

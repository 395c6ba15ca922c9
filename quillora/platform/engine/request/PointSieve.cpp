/*
 * Narrows a request's criteria down to what has to be checked in one scan, in three steps from
 * cheap to dear. The constructor judges the scan's box, then the box of each container in the
 * directory, and leaves candidates that note which checks are still open. `read` then loads a
 * candidate's points and `sieve` applies just those checks. The sieve refers to its scan without
 * owning it, so the scan has to outlive it.
 */
#include <quillora/platform/engine/request/PointSieve.h>
#include <quillora/platform/engine/storage/PositionDecoder.h>

namespace Kestrava::Quillora::SDK::Engine {

PointSieve::PointSieve(const PointCriteria& criteria, const VoxelTreeRunTime& scan)
    : scan_(scan), stretch_(scan.getTransform().getRotation().largestStretch()), segment_(criteria.segment) {
  // Has to be set before the first call of `judge`, which asks it.
  spatialFilter_ = FilterInScan(criteria.spatialFilter, scan.getTransform(), scan.getBoundingBox());
  attributeFilter_ = transformed(criteria.attributeFilter, scan.getTransform().getInverse());

  // A request over a large site selects few of its scans, so the scan's box decides before its directory is read and
  // its rules are built.
  const auto ofScan = judge(scan.getBoundingBox());
  // Returning early leaves no candidates and no directory; `makeSieve` drops such a sieve, so
  // `makeReader` is not reached through it.
  if (ofScan == APZSpatialFilter::Outside) return;
  rules_ = criteria.includeHidden ? scan.getRules().showingAll() : scan.getRules();
  if (rules_.getCoverage() == Coverage::None) return;
  directory_ = scan.getFile().readDirectory();

  const PZBox reach = segment_ ? boxOfSegment() : PZBox();
  for (uint32_t index = 0; index < directory_->containers.size(); ++index) {
    const PZBox box = directory_->containers[index].tightBox();
    if (box.isEmpty() || (segment_ && !box.intersects(reach))) continue;
    // A scan that lies wholly inside the filter settles the matter for all its containers, which
    // are then not judged one by one.
    const auto verdict = ofScan == APZSpatialFilter::Inside ? ofScan : judge(box);
    if (verdict == APZSpatialFilter::Outside) continue;
    const Coverage shown =
        rules_.getCoverage() == Coverage::All ? Coverage::All : rules_.narrowedTo(box, scan.getId()).getCoverage();
    // A container cut by the filter but fully shown becomes `{index, true, false}`: its points are
    // put to the filter, and the rules are not asked.
    if (shown != Coverage::None)
      candidates_.push_back({index, verdict != APZSpatialFilter::Inside, shown == Coverage::Some});
  }
}

APZSpatialFilter::FilterResult PointSieve::judge(const PZBox& box) const {
  if (box.isEmpty()) return APZSpatialFilter::Outside;
  return spatialFilter_.checkVoxel(box);
}

PZBox PointSieve::boxOfSegment() const {
  if (!scan_.has(ScanFlag::Segments)) return {};
  // Points without a segment have no entry to look up and may lie anywhere in the scan.
  if (segment_ == NoSegment) return scan_.getBoundingBox();
  for (const SegmentEntry& segment : makeReader().readSegments()) {
    // Compares by value whatever the signedness, so a requested -1 does not match a large unsigned
    // id.
    if (std::cmp_equal(segment.id, *segment_)) return segment.box;
  }
  return {};
}

uint32_t PointSieve::upperBound(const Candidate& candidate, double precision) const {
  const ContainerSummary& entry = directory_->containers[candidate.container];
  return entry.pointCount(levelFor(entry, precision));
}

void PointSieve::read(const ScanReader& reader, const ContainerEntry& entry, const Candidate& candidate, int level,
                      uint32_t attributes, ContainerScratch& scratch) const {
  sieve(reader, entry, candidate, level, attributes, scratch);
  // A cell whose point at this level does not pass is stood for by the first of its finer points that does, as if the
  // points had been sieved before they were thinned.
  if (level < entry.lastLevel() && scratch.size() < entry.pointCount(level)) {
    // If 100 points are stored up to `level` and all pass, the first read is enough. If 97 pass,
    // all levels are read and sieved again, then cut back to one point for each cell.
    sieve(reader, entry, candidate, entry.lastLevel(), attributes, scratch);
    scratch.keepOneInEachCell(level, entry.edgeLog2);
  }
}

void PointSieve::sieve(const ScanReader& reader, const ContainerEntry& entry, const Candidate& candidate, int level,
                       uint32_t attributes, ContainerScratch& scratch) const {
  // The segment check below needs the ids even when the caller did not ask for them.
  scratch.read(reader, entry, level, attributes | (segment_ ? +ScanFlag::Segments : 0));
  if (segment_) {
    scratch.keepIf([&](const auto&, uint32_t index) { return scratch.getContent().segmentIds[index] == *segment_; });
  }
  if (candidate.straddles) {
    // Judged where the host will find the point, as the request delivers it.
    scratch.keepIf([&, decode = PositionDecoder(scan_.getTransform(), scratch.getCorner())](
                       const auto& point, uint32_t) { return spatialFilter_.keeps(decode(point)); });
  }
  if (candidate.needsRules) {
    // The candidate records only that rules apply, so they are narrowed to its box again here.
    // They take positions in the scan's frame, unlike the spatial filter above.
    const PointRules rules = rules_.narrowedTo(directory_->containers[candidate.container].tightBox(), scan_.getId());
    scratch.keepIf([&](const auto& point, uint32_t) { return rules.shows(positionOf(point, scratch.getCorner())); });
  }
  if (attributeFilter_) {
    scratch.keepIf([&](const auto& point, uint32_t) {
      const VoxelLeafNode node(point);
      return !attributeFilter_->isFilteredOut(&node);
    });
  }
}

std::optional<PointSieve> makeSieve(const PointCriteria& criteria, const VoxelTreeRunTime& scan, uint32_t attributes) {
  std::optional<PointSieve> sieve(std::in_place, criteria, scan);
  if (sieve->getCandidates().empty()) return std::nullopt;
  // Comes after the check for candidates, so that a scan the criteria rule out is not refreshed.
  if (attributes & ScanFlag::Editable & ~scan.getFile().getFlags()) scan.getFile().refresh();
  return sieve;
}

std::vector<PointSieve> makeSieves(const PointCriteria& criteria, uint32_t attributes) {
  std::vector<PointSieve> sieves;
  for (const VoxelTreeRunTime* scan : criteria.scans) {
    if (!criteria.includeHidden && !scan->isVisible()) continue;
    if (std::optional<PointSieve> sieve = makeSieve(criteria, *scan, attributes)) sieves.push_back(std::move(*sieve));
  }
  return sieves;
}

}  // namespace Kestrava::Quillora::SDK::Engine

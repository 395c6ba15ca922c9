// How a world query tells the scan and the segment of a point, and hands out stored points.

#include <quillora/platform/engine/request/PointBelonger.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/sdk/data/HostText.h>
#include <quillora/sdk/points/PointRequest.h>
#include <quillora/sdk/points/ProjectPointCollection.h>
#include <quillora/sdk/query/PZWorldQuery.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// The container of the stored point that a position belongs to, or null.
VoxelContainer* findBelonger(const ScanList& scans, const PZVector3d* point) {
  // A null point and a point that no scan claims both leave `belonger` empty, so callers get null
  // in either case and need no check of their own for the point.
  return guarded("finding the scan of a point", nullptr, [&] {
    const std::optional<PointBelonger> belonger = point ? detectPointBelonger(*point, scans) : std::nullopt;
    return belonger ? scans[belonger->scanIndex]->getVoxelContainerAt(belonger->containerIndex) : nullptr;
  });
}

// Negative numbers are refused as well as `NoSegment`, because `readExtent` casts the id to
// unsigned, where -1 would turn into 4294967295.
bool isSegment(int segment) { return segment >= 0 && segment != NoSegment; }

// Reads the segment table from the scan's file on each call and looks the id up in it. Nothing in
// `info` changes when the id is not listed, but a listed segment that fails the last test has
// already been written there. Callers must therefore go by the answer, not by the contents of
// `info`.
bool readExtent(const VoxelTreeRunTime& scan, int segment, PZSegmentInfo& info) {
  return guarded("reading a segment", false, [&] {
    const std::vector<SegmentEntry> segments = ScanReader(scan.getFile()).readSegments();
    const auto found = std::ranges::find(segments, static_cast<uint32_t>(segment), &SegmentEntry::id);
    if (found == segments.end()) return false;

    // The footprint is the box seen along z: its x and y limits alone, in single precision. The
    // full box is handed over beside it.
    const PZVector3f min(found->box.getMin()), max(found->box.getMax());
    info.hasPoints = !found->box.isEmpty();
    info.box = found->box;
    info.footprintMin = {min.x, min.y};
    info.footprintMax = {max.x, max.y};
    // A segment is part of its scan, so a box with a longer diagonal than the scan's cannot be
    // right. For a scan box of 3 by 4 by 0 the limit is 5, and a segment box 6 long is refused.
    return info.box.getSize().length() <= scan.getBoundingBox().getSize().length();
  });
}

}  // namespace

IPZPointCollection* PZWorldQuery::CreatePointCollection(APZSpatialFilter* filter, double fraction) {
  return guarded("APZQuery::CreatePointCollection", nullptr, [&]() -> IPZPointCollection* {
    // A query whose host has not counted it yet must not die with its first collection.
    return state_ ? new ProjectPointCollection(cloud(), filter, fraction, RefCount() > 0 ? this : nullptr, getPath())
                  : nullptr;
  });
}

VoxelTreeRunTime* PZWorldQuery::scanById(const wchar_t* scanId) const {
  return state_ && scanId ? cloud().getScanById(scanId) : nullptr;
}

// A query without state and a selection that throws both give an empty list, so callers have just
// one case to handle: nothing to search.
ScanList PZWorldQuery::scansByIds(const wchar_t** scanIds, int count) const {
  return state_ ? guarded("choosing scans", {}, [&] { return selectScansByName(cloud(), scanIds, count); })
                : ScanList();
}

bool PZWorldQuery::DetectPointScan(const PZVector3d* point, void** container) {
  const ScanList scans = scansByIds(nullptr, 0);
  // The assignment inside the condition is meant: the container is stored and tested in one step.
  // When no scan claims the point, `*container` becomes null and the answer is false; when there
  // are no scans at all, `*container` keeps its old value.
  return container && !scans.empty() && (*container = findBelonger(scans, point));
}

bool PZWorldQuery::DetectPointScanId(const wchar_t** scanIds, int count, const PZVector3d* point, wchar_t** scanId) {
  // Without a place for the id there is no search, and `*scanId` is left alone when no container
  // is found.
  const VoxelContainer* container = scanId ? findBelonger(scansByIds(scanIds, count), point) : nullptr;
  return container && guarded("APZQuery::DetectPointScanId",
                              [&] { *scanId = copyForHost(container->getScan().getId(), MaxTextSize); });
}

bool PZWorldQuery::DetectPointBelonger(const PZVector3d& point, PZScanInfo& info) {
  return state_ && data_->detectPointBelonger(point, info);
}

// Looks up the segment of a picked pixel by its indices, not by its position: the scan, then the
// container, then the point within it. `*segment` is written only when all checks have passed, so
// it keeps its old value on a false answer.
bool PZWorldQuery::GetPointSegmentId(const PZIntersectionPixel* pixel, unsigned int* segment) {
  VoxelTreeRunTime* scan = state_ && pixel && segment ? cloud().getScanAt(pixel->scanIndex) : nullptr;
  return scan && scan->has(ScanFlag::Segments) && guarded("APZQuery::GetPointSegmentId", false, [&] {
           // A pixel that no pick gave may name a scan whose containers are yet to be made from its file.
           const VoxelContainer* container = scan->getVoxelContainerAt(pixel->containerIndex);
           if (!container) return false;
           const ScanReader reader(scan->getFile());
           std::vector<uint16_t> ids;
           // This gives the ids of the whole container in point order, so the pixel's point index
           // can be used on them directly. They are stored with 16 bits and widened when handed
           // out.
           reader.readSegmentIds(reader.getEntry(pixel->containerIndex), ids);
           // When someone else has removed points, the file numbers them differently from what the views show.
           if (ids.size() != container->getPointCount(MaxLevelCount)) return false;
           // The index comes from the caller and must be checked before it is used. With 100 ids,
           // 0 to 99 pass while -1 and 100 fail. `std::ssize` keeps the comparison between signed
           // numbers.
           if (pixel->pointIndex < 0 || pixel->pointIndex >= std::ssize(ids)) return false;
           *segment = ids[pixel->pointIndex];
           return true;
         });
}

// Looks up the segment by world position in a scan that is named. `*segment` changes only when one
// is found; `DetectPointSegmentId` relies on that.
bool PZWorldQuery::CalcSegmentId(const wchar_t* scanId, const PZVector3d* point, int* segment) {
  VoxelTreeRunTime* scan = scanById(scanId);
  return scan && point && segment && guarded("APZQuery::CalcSegmentId", false, [&] {
           const std::optional<int> found = calculateSegmentIdFromWorldCoord(*scan, *point);
           if (found) *segment = *found;
           return found.has_value();
         });
}

// Answers 0 when there is no scan to search, and -1 when there are scans but the point belongs to
// none of them or no segment is found for it. Otherwise the answer is the segment id.
int PZWorldQuery::DetectPointSegmentId(const wchar_t** scanIds, int count, const PZVector3d* point) {
  const ScanList scans = scansByIds(scanIds, count);
  if (scans.empty()) return 0;
  int segment = -1;
  if (const VoxelContainer* container = findBelonger(scans, point)) {
    // The result can be ignored, since a failed call leaves `segment` at -1.
    CalcSegmentId(container->getScan().getId().c_str(), point, &segment);
  }
  return segment;
}

bool PZWorldQuery::GetPointDataBySegment(const wchar_t* scanId, IPZPointDataBuffer*& points,
                                         unsigned long long pointCount, int segment, APZSpatialFilter* spatialFilter,
                                         APZAttributeFilter* attributeFilter, unsigned int attributes,
                                         unsigned long long maxPoints) {
  const std::scoped_lock lock(engineLock_);
  // The address of the one id and the count 1 make a list of one scan. The two limits take
  // separate ways: `pointCount` becomes the density's maximum, while `maxPoints` goes to `deliver`
  // as it is. A query without state passes a null cloud on.
  return PointRequest{state_ ? &cloud() : nullptr, getPath(), &scanId, 1, spatialFilter, attributeFilter, true, segment}
      .deliver(points, {.maxCount = pointCount}, attributes, maxPoints);
}

bool PZWorldQuery::GetPointsInSegment(const wchar_t* scanId, int segment, IPZPointDataBuffer*& points, int maxPoints,
                                      unsigned int attributes) {
  IPZPointDataBuffer* found = nullptr;
  // A negative `maxPoints` becomes 0 before it is widened to an unsigned number, where -1 would be
  // an enormous limit. The result goes into a local pointer first, so `points` changes only on
  // success.
  if (segment < 0 || !GetPointDataBySegment(scanId, found, PointDensity::All, segment, nullptr, nullptr, attributes,
                                            std::max(maxPoints, 0))) {
    return false;
  }
  points = found;
  return true;
}

bool PZWorldQuery::GetPointSegmentInfo(const PZIntersectionPixel* pixel, unsigned int* segment, PZSegmentInfo* info) {
  // The order matters: the first call answers false for a null `pixel` or `segment`, and only
  // after it has answered true are both dereferenced for the second.
  return GetPointSegmentId(pixel, segment) && GetSegmentInfoAt(pixel->scanIndex, static_cast<int>(*segment), info);
}

bool PZWorldQuery::GetSegmentInfo(const wchar_t* scanId, const PZVector3d* point, int* segment, PZSegmentInfo* info) {
  if (!state_ || !scanId || !info) return false;
  // The scan id is filled in before the point is looked up, so it is there even when the answer is
  // false.
  PZStringUtils::copyBounded(info->scanId, scanId);
  // `CalcSegmentId` answers true only when the scan exists and `segment` is not null. The
  // dereferences after it depend on that, so the order of the conditions must stay.
  return CalcSegmentId(scanId, point, segment) && isSegment(*segment) && readExtent(*scanById(scanId), *segment, *info);
}

// Finds which of the chosen scans holds the point, then leaves the rest to `GetSegmentInfo` with
// that scan's id. The null checks for `segment` and `info` happen there, and `info->scanId` tells
// the caller which scan it was.
bool PZWorldQuery::DetectPointSegmentInfo(const wchar_t** scanIds, int count, const PZVector3d* point, int* segment,
                                          PZSegmentInfo* info) {
  const VoxelContainer* container = findBelonger(scansByIds(scanIds, count), point);
  return container && GetSegmentInfo(container->getScan().getId().c_str(), point, segment, info);
}

// Does the same for a scan and a segment that are already known by number, so no point is needed.
bool PZWorldQuery::GetSegmentInfoAt(int scanIndex, int segment, PZSegmentInfo* info) {
  const VoxelTreeRunTime* scan = state_ ? cloud().getScanAt(scanIndex) : nullptr;
  if (!scan || !isSegment(segment) || !info) return false;
  PZStringUtils::copyBounded(info->scanId, scan->getId());
  return readExtent(*scan, segment, *info);
}

}  // namespace Kestrava::Quillora::SDK::Interface

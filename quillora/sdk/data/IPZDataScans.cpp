// What `IPZData` tells of its scans without delivering points.

#include <quillora/platform/engine/request/PointBelonger.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/projectfile/loading/ProjectDocument.h>
#include <quillora/sdk/data/IPZDataImpl.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

// A null cloud skips the loop and returns None before the cloud is used again. A project without
// scans also gives None, not All; with the flag on 2 of 3 scans the answer is Some.
PropStatus statusOf(const PointCloudProject* cloud, uint32_t flag) {
  int having = 0;
  for (int index = 0; cloud && index < cloud->getScanCount(); ++index) having += cloud->getScanAt(index)->has(flag);
  if (having == 0) return PropStatus::None;
  return having == cloud->getScanCount() ? PropStatus::All : PropStatus::Some;
}

}  // namespace

// The 0 for a closed project is what keeps the loops and range checks below from reaching the
// cloud.
int IPZData::getScanCount() const { return isOpen() ? impl_->cloud()->getScanCount() : 0; }

const PZScanInfo* IPZData::getScanInfo(int index) const {
  return index >= 0 && index < std::ssize(impl_->scans) ? &impl_->scans[index] : nullptr;
}

PZScan IPZData::getScan(int index) const { return PZScan(isOpen() ? impl_->cloud()->getScanAt(index) : nullptr); }

unsigned long long IPZData::getTotalPoints() const {
  unsigned long long total = 0;
  for (int index = 0; index < getScanCount(); ++index)
    total += impl_->cloud()->getScanAt(index)->getTotalAmountOfPoints();
  return total;
}

// This and hasIntensity pass the cloud on without asking isOpen, since statusOf accepts null.
PropStatus IPZData::hasClassification() const { return statusOf(impl_->cloud(), ScanFlag::Classification); }
PropStatus IPZData::hasIntensity() const { return statusOf(impl_->cloud(), ScanFlag::Intensity); }

bool IPZData::hasInvalidScans() const {
  // The document is asked because it lists every scan that the project file names, with whether
  // its file was found. A closed project, or one without a document, answers false.
  const ProjectDocument* document = isOpen() ? impl_->project->getDocument() : nullptr;
  return document && !std::ranges::all_of(document->voxelTrees, &VoxelTreeNode::fileFound);
}

void IPZData::setScanVisible(int index, bool visible) {
  if (index < 0 || index >= getScanCount()) return;
  impl_->cloud()->getScanAt(index)->setVisible(visible);
  // The record is changed along with the scan so that the host sees the new state without an
  // update. The check covers a scan that has no record yet.
  if (getScanInfo(index)) impl_->scans[index].visible = visible;
}

void IPZData::isolateScan(int index) {
  // The range is checked first because the other overload hides every scan before it shows any:
  // index 9 among 4 scans would leave all four hidden.
  if (index >= 0 && index < getScanCount()) isolateScan(&index, 1);
}

// A null array or a count below 1 changes nothing. Otherwise all are hidden first, then the listed
// ones shown; duplicates do no harm, and indices out of range are skipped by setScanVisible.
void IPZData::isolateScan(const int* indices, int count) {
  if (!indices || count < 1) return;
  for (int index = 0; index < getScanCount(); ++index) setScanVisible(index, false);
  for (const int index : std::span(indices, count)) setScanVisible(index, true);
}

bool IPZData::getMinDistPrecision(double& precision) const {
  // A closed project leaves the caller's precision as it was.
  if (isOpen()) precision = impl_->cloud()->computeMinVoxelFinestBoundLength();
  return isOpen();
}

bool IPZData::detectPointBelonger(const PZVector3d& point, PZScanInfo& info) const {
  return isOpen() && guarded("IPZData::detectPointBelonger", false, [&] {
           const auto belonger = Engine::detectPointBelonger(point, impl_->cloud()->getAllScans());
           // The engine answers with a scan index, which is looked up among the records. The
           // caller's info is overwritten only when both the scan and its record are found.
           const PZScanInfo* found = belonger ? getScanInfo(belonger->scanIndex) : nullptr;
           if (found) info = *found;
           return found != nullptr;
         });
}

bool IPZData::calcSegmentId(const wchar_t* scanId, const PZVector3d& point, int& segmentId) const {
  // The open and null checks must come before the lookup, which uses both the cloud and the id. An
  // unknown scan, a point without a segment and an exception all give false and leave segmentId
  // untouched.
  return isOpen() && scanId && guarded("IPZData::calcSegmentId", false, [&] {
           VoxelTreeRunTime* scan = impl_->cloud()->getScanById(scanId);
           const auto segment = scan ? calculateSegmentIdFromWorldCoord(*scan, point) : std::nullopt;
           if (segment) segmentId = *segment;
           return segment.has_value();
         });
}

}  // namespace Kestrava::Quillora::SDK::Interface

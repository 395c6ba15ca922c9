/*
 * Runs one file through the library's reading, request, query and editing calls and reads back
 * much of the memory they hand out, so that a bad pointer or count ends in a sanitizer report.
 * useAsHost drives the steps in order: the records, then the data requests, whose place becomes
 * the target of the camera and of the segment search, and last the optional edits with a second
 * open. A broken promise ends the process through require.
 */
#include "fuzz/Host.h"

#include <quillora/platform/engine/storage/Checksum.h>

#include <climits>
#include <cwchar>

namespace Kestrava::Fuzz {
namespace {

constexpr int ViewportSize = 32;
// Serves as the limit of a request, the page size of the traversal and the most points to edit. It
// is below the 24 points of a sample scan, so that the limit takes effect.
constexpr unsigned FewPoints = 20;

/// Reads every byte, so that the sanitizer sees an array that is too short or has been freed.
template <class Value>
void touch(const Value* values, size_t count) {
  // Copying into the vector is what reads the range. A null array is skipped whatever its count,
  // so callers need not check for it.
  if (values) checksumOf(std::vector<Value>(values, values + count));
}

void touch(const wchar_t* text) { touch(text, text ? std::wcslen(text) : 0); }

class Toucher final : public IPZVisiblePointVisitor {
 public:
  void BeginProject() override {}
  void EndProject() override {}
  // ProcessPoints gets untyped memory, so the kind of the latest scan decides how many bytes a
  // point has; a wrong kind would read too far or too little.
  void BeginScan(const PZScanProperties& scan) override { isLidar_ = scan.kind == PZScanProperties::Lidar; }
  void EndScan() override {}
  void BeginLeafNode(const PZLeafNodeInfo&) override {}
  void EndLeafNode() override {}
  void ProcessPoints(const void* points, int count) override {
    touch(static_cast<const char*>(points), count * (isLidar_ ? sizeof(PZPointLidar) : sizeof(PZPointTerrestrial)));
  }

 private:
  bool isLidar_ = false;
};

/// The buffer of the latest request.
struct Points {
  ~Points() {
    if (buffer) buffer->Release();
  }

  /// Takes the answer of the request that filled `buffer`.
  void check(bool isDelivered, unsigned limit = UINT_MAX) const {
    // After a refused request the buffer may still be null, as it is before the first one.
    if (!isDelivered) return;
    const unsigned count = buffer->GetPointCount();
    require(count <= limit, "a request keeps to its limit");
    touch(buffer->GetPositions(), count);
    touch(buffer->GetNormals(), count);
    touch(buffer->GetColors(), count);
    touch(buffer->GetIntensities(), count);
    touch(buffer->GetLidarClassifications(), count);
    touch(buffer->GetSegmentIds(), count);
    touch(buffer->GetTimeStamps(), count);
  }

  IPZPointDataBuffer* buffer = nullptr;
};

void readRecords(const IPZData& data) {
  for (int i = 0; i < data.getScanCount(); ++i) {
    const PZScanInfo& scan = *data.getScanInfo(i);
    for (const wchar_t* text : {scan.name, scan.fileName, scan.groupName, +scan.id}) touch(text);
  }
  for (int i = 0; i < data.getRegionCount(); ++i) {
    const PZRegionInfo& region = *data.getRegionInfoAt(i);
    touch(region.name);
    data.getRegionSelectionVolume(i, 0, 1, 2);
    // Starts as null because the result of the call is not looked at, and PZDelBuffer must not get
    // an indeterminate pointer.
    wchar_t* scanIds = nullptr;
    data.getScansByRegionId(region.layerIndex, &scanIds);
    PZDelBuffer(scanIds);
  }
  for (int i = 0; i < data.getViewStateCount(); ++i) {
    const PZViewStateInfo& state = *data.getViewStateInfo(i);
    touch(state.description);
    // Both arrays are read with one entry per region or scan of the whole project.
    touch(state.regionStatus, data.getRegionCount());
    touch(state.scanStatus, data.getScanCount());
  }
  unsigned size = 0;
  char* preview = data.createThumbnailPreview(size);
  touch(preview, size);
  PZDelBuffer(preview);
}

/// Returns a place worth looking at: a point, if there is one.
PZVector3d makeRequests(IPZData& data) {
  constexpr unsigned All = PZAttribute::All;
  Points points;
  IPZPointDataBuffer*& buffer = points.buffer;
  const PZBox extents = data.extents();
  points.check(data.getPointDataByPrecision(nullptr, 0, buffer, 0, nullptr, nullptr, All, 0, false));
  // Copied out now, because the requests below use the same buffer again.
  const PZVector3d place = buffer && buffer->GetPointCount() > 0 ? *buffer->GetPositions() : extents.getCenter();

  const PZVector3d low = place - PZVector3d(2, 2, 2), high = place + PZVector3d(2, 2, 2);
  PZBoxSpatialFilter box(&low.x, &high.x);
  points.check(data.getPointDataByPrecision(nullptr, 0, buffer, 0.1, &box, nullptr, All, 0, true));
  points.check(data.getPointDataByPointCount(nullptr, 0, buffer, FewPoints, nullptr, nullptr, All, 0, true), FewPoints);
  if (const PZViewStateInfo* state = data.getViewStateInfo(0)) {
    for (APZSpatialFilter* filter : std::array<APZSpatialFilter*, 2>{state->limitBoxFilter, state->clipFilter}) {
      points.check(data.getPointDataByPercentage(nullptr, 0, buffer, 50, filter, nullptr, All, 0, true));
    }
  }

  // Starts at a full page only to enter the loop, which ends at the first short page: 24 points
  // come as 20 and 4.
  unsigned delivered = FewPoints;
  data.beginPointDataTraversal(nullptr, 0, nullptr, All);
  while (delivered == FewPoints && data.getPointDataTraversal(buffer, FewPoints, delivered, 0)) {
    points.check(true, FewPoints);
  }
  data.endPointDataTraversal(buffer);
  return place;
}

void lookAtPlace(APZQuery& query, const PZVector3d& place) {
  // The eye is about 7.1 from the place (the root of 9 + 16 + 25), well between the near and far
  // planes at 0.1 and 1000.
  PZCameraView view(lookAt(place + PZVector3d(3, 4, 5), place, {0, 0, 1}), PZProjection::perspective(1, 1, 0.1, 1000),
                    ViewportSize, ViewportSize, 1, nullptr);
  query.AddView(&view);
  query.Update(true, -1, nullptr, true);
  Toucher toucher;
  query.FillPointCloudBuffer(&view, &toucher, -1);
  query.SetSkipHiddenPoints(true);
  query.FillPointCloudBuffer(&view, &toucher, FewPoints);
  PZBuffer<PZIntersectionPixel> pixels;
  query.GetIntersection(&view, 0, 0, ViewportSize, ViewportSize, &pixels, false);
  query.GetVisibleVoxelExtents();

  int segment = 0;
  PZSegmentInfo info;
  if (query.DetectPointSegmentInfo(nullptr, 0, &place, &segment, &info)) {
    Points points;
    points.check(query.GetPointsInSegment(query.GetScanInfo(0)->id, segment, points.buffer, 0, PZAttribute::All));
  }
  // The view is a local that the query outlives, so it has to be taken out before this returns.
  query.StopThread();
  query.RemoveView(&view);
}

void editPoints(APZQuery& query) {
  const std::unique_ptr<IPZPointCollection> points(query.CreatePointCollection(nullptr, 1));
  if (!points) return;
  // With 20 points, the ten at even positions are set as filtered, and the intensities run from 0
  // to 19.
  for (unsigned i = 0; i < FewPoints && points->MoveNext(); ++i) {
    points->GetCurrentPoint()->SetIntensity(i);
    points->GetCurrentPoint()->SetFiltered(i % 2 == 0);
  }
  points->Commit();
}

}  // namespace

void useAsHost(const std::wstring& path, bool edits) {
  const PZAutoPtr<IPZData> data = new IPZData(path.c_str());
  // An input that does not open is a normal outcome; once it has opened, failing to open it again
  // is a find.
  if (!data->isOpen()) return;
  readRecords(*data);
  const PZVector3d place = makeRequests(*data);

  const PZAutoPtr<APZQuery> query = data->createQuery();
  require(!!query, "a file that opens once opens again");
  if (const PZViewStateInfo* state = data->getViewStateInfo(0); state && state->clipFilter) {
    query->AddSpatialFilter(state->clipFilter);
  }
  lookAtPlace(*query, place);
  if (!edits) return;
  editPoints(*query);
  require(PZAutoPtr<IPZData>(new IPZData(path.c_str()))->isOpen(), "an edited file still opens");
}

}  // namespace Kestrava::Fuzz

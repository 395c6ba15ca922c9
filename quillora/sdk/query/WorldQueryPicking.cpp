// How a world query finds the shown points under the cursor or inside a volume.

#include <quillora/platform/engine/view/Picking.h>
#include <quillora/platform/features/Segmentation.h>
#include <quillora/sdk/query/PZWorldQuery.h>

#include <numeric>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

// Lets a spatial filter serve where a selection filter is wanted. It keeps only a reference, so
// the filter must outlive it.
class SpatialSelection final : public APZSelectionFilter {
 public:
  explicit SpatialSelection(const APZSpatialFilter& filter) : filter_(filter) {}

  APZSpatialFilter::FilterResult checkVoxel(const double* min, const double* max) const override {
    return filter_.checkVoxel(min, max);
  }
  APZSpatialFilter::FilterResult checkPoint(const double* xyz) const override { return filter_.checkPoint(xyz); }

 private:
  const APZSpatialFilter& filter_;
};

// Sums the squared differences of the 16 elements: matrices that differ by 3 in one element and by
// 4 in another are 25 apart. No root is taken, since the results are only added and ranked.
double squaredDistance(const PZProjection& a, const PZProjection& b) {
  const std::array<double, 16> left = a.toColumnMajor(), right = b.toColumnMajor();
  return std::inner_product(left.begin(), left.end(), right.begin(), 0.0, std::plus(),
                            [](double x, double y) { return (x - y) * (x - y); });
}

/// The first of equally large ones.
std::vector<IntersectionPixelInformation> largestSegmentOf(const std::vector<IntersectionPixelInformation>& pixels) {
  std::vector<PZVector3d> points;
  points.reserve(pixels.size());
  // Keeps the order of `pixels`, so that an index in a segment also finds its pixel.
  for (const auto& pixel : pixels) points.push_back(pixel.point);
  const std::vector<Indices> segments = segmentPoints(points);
  // Without a segment, `max_element` would return the end, which must not be dereferenced.
  if (segments.empty()) return {};

  std::vector<IntersectionPixelInformation> largest;
  for (const uint32_t index : *std::ranges::max_element(segments, {}, &Indices::size)) largest.push_back(pixels[index]);
  return largest;
}

}  // namespace

// Looks up the view and takes its sight under `engineLock_`, then runs `ask` without it, so a long
// search does not hold up other calls. The lookup comes as a callable because it has to happen
// under the lock. An unknown view gives false without `ask` being run.
template <class Find, class Ask>
bool PZWorldQuery::askShown(const char* operation, Find find, Ask ask) {
  return guarded(operation, false, [&] {
    std::unique_lock lock(engineLock_);
    const ViewConverter* view = find();
    if (!view) return false;
    const Sight sight = sightOf(view);
    lock.unlock();
    return ask(sight);
  });
}

bool PZWorldQuery::GetIntersectionByCamera(const CameraViewParams& camera, int x, int y, int width, int height,
                                           PZBuffer<PZIntersectionPixel>* pixels, bool nearestOnly) {
  IPZView* closest = nullptr;
  guarded("APZQuery::GetIntersectionByCamera", [&] {
    const std::scoped_lock lock(engineLock_);
    double least = std::numeric_limits<double>::max();
    for (const ViewConverter& view : views_) {
      const std::optional<CameraViewParams> own = view.GetCameraParameters();
      // Only a view with the same viewport size can stand in for the camera, since x and y are
      // pixels in that viewport.
      if (!own || own->viewportWidth != camera.viewportWidth || own->viewportHeight != camera.viewportHeight) continue;
      const double distance = squaredDistance(PZProjection(own->modelView), PZProjection(camera.modelView)) +
                              squaredDistance(own->projection, camera.projection);
      // Compared before `least` is lowered, or no view would ever be chosen. Of equally close
      // views the first wins: distances of 5, 2 and 2 give the second view.
      if (distance < least) closest = view.view;
      least = std::min(least, distance);
    }
  });
  // The lock ended with the lambda above, as this call takes it again. The view is looked up anew
  // there, so one that was removed in between is not used as a view of this query.
  return GetIntersection(closest, x, y, width, height, pixels, nearestOnly);
}

bool PZWorldQuery::GetIntersection(IPZView* view, int x, int y, int width, int height,
                                   PZBuffer<PZIntersectionPixel>* pixels, bool nearestOnly) {
  return GetIntersectionWithSegmentation(view, x, y, width, height, pixels, nearestOnly, false);
}

bool PZWorldQuery::GetIntersectionWithSegmentation(IPZView* view, int x, int y, int width, int height,
                                                   PZBuffer<PZIntersectionPixel>* pixels, bool nearestOnly,
                                                   bool segment) {
  const auto ask = [&](const Sight& sight) {
    if (!sight.camera) return false;
    // Without a place for the pixels only a yes or no is wanted, and the nearest hit is enough for
    // that.
    auto picked = pick(sight.points, *sight.camera, {x, y, width, height}, nearestOnly || !pixels);
    if (picked.empty() || !pixels) return !picked.empty();
    // The result depends on what was picked before this step; segmenting only narrows what is
    // appended.
    if (segment) picked = largestSegmentOf(picked);
    for (const IntersectionPixelInformation& p : picked) {
      pixels->Append({p.x, p.y, p.depth, p.scanIndex, p.point, p.normal, p.color, p.containerIndex, p.pointIndex});
    }
    return true;
  };
  return askShown(
      "APZQuery::GetIntersection", [&] { return findView(view); }, ask);
}

bool PZWorldQuery::GetIntersectionWithSelection(const APZSelectionFilter& selection, int level, void* viewId,
                                                bool invert) {
  // With `invert` the answer is flipped: points inside give false, none inside gives true. An
  // unknown view still gives false, because `askShown` returns before this runs.
  const auto ask = [&](const Sight& sight) { return isInside(sight.points, selection, level > 0) != invert; };
  return askShown(
      "APZQuery::GetIntersectionWithSelection", [&] { return findViewById(viewId); }, ask);
}

bool PZWorldQuery::GetIntersectionWithFilter(const APZSpatialFilter& filter, int level, void* viewId, bool invert) {
  // The temporary adapter lives until the call returns, which is long enough because the search
  // ends within it.
  return GetIntersectionWithSelection(SpatialSelection(filter), level, viewId, invert);
}

bool PZWorldQuery::FindClosestPoint(IPZView* view, const float* corner1, const float* corner2, double* point) {
  return FindClosestPointTo(view, corner1, corner2, nullptr, point);
}

// Each corner is read as two floats, x and y, and `reference` may be null, as `FindClosestPoint`
// passes it.
bool PZWorldQuery::FindClosestPointTo(IPZView* view, const float* corner1, const float* corner2,
                                      const PZVector3d* reference, double* point) {
  const auto ask = [&](const Sight& sight) {
    if (!sight.camera || !corner1 || !corner2) return false;
    const std::optional<PZVector3d> closest =
        findClosestPoint(sight.points, *sight.camera, {corner1[0], corner1[1]}, {corner2[0], corner2[1]}, reference);
    // `point` is optional and receives three doubles. It stays untouched when nothing is found, so
    // the return value must be checked first.
    if (closest && point) std::copy_n(closest->data(), 3, point);
    return closest.has_value();
  };
  return askShown(
      "APZQuery::FindClosestPoint", [&] { return findView(view); }, ask);
}

}  // namespace Kestrava::Quillora::SDK::Interface

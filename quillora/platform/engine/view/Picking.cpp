/*
 * Answers questions about shown points: which win the pixels of a rectangle, which is closest, and
 * whether they lie in a volume. The first two go through `Window`, which skips parts outside a
 * narrowed frustum, tests the remaining points in clip space and passes those inside to a callback
 * that keeps the best so far. The volume test walks the parts itself, trying each box before its
 * points.
 */
#include <quillora/platform/common/NormalUtils.h>
#include <quillora/platform/engine/storage/PositionDecoder.h>
#include <quillora/platform/engine/view/Picking.h>
#include <quillora/platform/engine/view/qoCameraView.h>

#include <unordered_map>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

using Part = ShownPoints::Part;

/// The part of the picture between two pixel positions.
class Window {
 public:
  // Takes the corners in either order and clamps them to the picture. A window wholly outside ends
  // up with its minimum past its maximum: in a viewport 1000 wide, pixels -200 to -100 become -1.4
  // to -1.2, clamped to a minimum of -1 and a maximum of -1.2.
  Window(const CameraViewParams& camera, const PZVector2d& corner1, const PZVector2d& corner2) : camera_(camera) {
    const PZVector2d a = toDevice(corner1), b = toDevice(corner2);
    min_ = {std::max(std::min(a.x, b.x), -1.0), std::max(std::min(a.y, b.y), -1.0)};
    max_ = {std::min(std::max(a.x, b.x), 1.0), std::min(std::max(a.y, b.y), 1.0)};
  }

  /// Calls `visit(part, record, index, projected)` for each shown point in the window. It reads only the containers
  /// that the window's own frustum touches.
  template <class Visit>
  void forEachPoint(const ShownPoints& points, Visit visit) const {
    if (!(min_.x <= max_.x && min_.y <= max_.y)) return;
    const ScanCrop* scan = nullptr;
    std::optional<qoCameraView> frustum;
    for (const Part& part : points.getParts()) {
      // The frustum is in the scan's frame, so it is made anew when the scan changes and shared by
      // the parts of one scan that follow each other.
      if (std::exchange(scan, part.scan) != part.scan) frustum.emplace(zoomedIn(scan->getTransform()));
      if (frustum->CalcLOD(part.getBox()) > 0) project(part, visit);
    }
  }

 private:
  // Pixels count downwards and device coordinates upwards, so y is flipped: in a viewport of 800
  // by 600, pixel (400, 150) becomes (0, 0.5).
  PZVector2d toDevice(const PZVector2d& pixel) const {
    return {2 * pixel.x / camera_.viewportWidth - 1, 1 - 2 * pixel.y / camera_.viewportHeight};
  }

  /// A camera, in a scan's frame, whose whole picture is this window and a margin for rounding.
  CameraViewParams zoomedIn(const PZTransform& scanTransform) const {
    constexpr double Margin = 1e-6;
    // The margin also keeps `half` above zero when both corners coincide, as the next lines divide
    // by it.
    const PZVector2d middle = (min_ + max_) / 2, half = (max_ - min_) / 2 + PZVector2d(Margin, Margin);
    // Stretches the window to the whole picture. Leaving the margin aside, a window from 0 to 0.5
    // has middle and half 0.25, so x becomes 4x - w, which takes 0 to -1 and 0.5 to 1 after the
    // division by w.
    const PZProjection zoom({1 / half.x, 0, 0, -middle.x / half.x}, {0, 1 / half.y, 0, -middle.y / half.y},
                            {0, 0, 1, 0}, {0, 0, 0, 1});
    return {camera_.modelView * scanTransform, zoom * camera_.projection};
  }

  template <class Visit>
  void project(const Part& part, Visit& visit) const {
    const PositionDecoder toCamera(camera_.modelView * part.scan->getTransform(), part.id->entry->corner());
    // One matrix takes a record's stored millimetres straight to clip space, so no point needs a
    // separate decoding step.
    const PZProjection toClip = camera_.projection * toCamera.getMap();
    part.visit(part.count, [&, min = min_, max = max_](auto records) {
      for (uint32_t index = 0; index < records.size(); ++index) {
        const auto [x, y, z, w] = toClip * PZVector4d(records[index].template getMillimetres<double>(), 1);
        // One branch for all sides: each of them alone could not be predicted.
        const bool isWithin = (x >= min.x * w) & (x <= max.x * w) & (y >= min.y * w) & (y <= max.y * w);
        // The sides were compared with multiples of w instead of dividing first, which holds only
        // for a positive w; this also drops points behind the camera. With w = 2 and a right edge
        // of 0.5, x = 0.9 is inside, as 0.9 <= 1.
        if (isWithin && std::abs(z) <= w && w > 0 && std::isfinite(w) && isShown(records[index])) {
          visit(part, records[index], index, PZVector3d(x, y, z) / w);
        }
      }
    });
  }

  const CameraViewParams& camera_;

  /// In normalised device coordinates.
  PZVector2d min_, max_;
};

/// A point that has won a pixel so far.
struct Hit {
  // Called only for the final winners, so the transforms and the normal are not worked out for
  // points that lose their pixel.
  IntersectionPixelInformation describe() const {
    const PZTransform& transform = part->scan->getTransform();
    const PZVector3d normal = part->scan->getScan().has(ScanFlag::Normals)
                                  ? transform.getNormalMatrix() * PZVector3d(NormalUtils::normalForIndex(normalIndex))
                                  : PZVector3d();
    return {x,
            y,
            depth,
            transform * position,
            normal.normalized(),
            colorOf(rgba),
            part->id->scanIndex,
            part->id->container->getIndex(),
            static_cast<int>(index)};
  }

  // Infinite so that the first point offered wins. The fields below are unset until then, which is
  // harmless only because `Window` passes no point whose depth is not finite.
  double depth = INFINITY;
  int x, y;
  const Part* part;
  uint32_t index, rgba, normalIndex;

  /// In the scan's frame.
  PZVector3d position;
};

}  // namespace

std::vector<IntersectionPixelInformation> pick(const ShownPoints& points, const CameraViewParams& camera,
                                               const PixelRectangle& rectangle, bool nearestOnly) {
  const PZVector2d size(camera.viewportWidth, camera.viewportHeight), corner(rectangle.x, rectangle.y);
  const PZVector2d first(std::max(corner.x, 0.0), std::max(corner.y, 0.0));
  // Cuts the rectangle to the viewport: x = -5 with a width of 20 leaves pixels 0 to 14. A width
  // or height of zero or less leaves nothing.
  const PZVector2d end(std::min(corner.x + rectangle.width, size.x), std::min(corner.y + rectangle.height, size.y));
  if (first.x >= end.x || first.y >= end.y) return {};

  std::unordered_map<int64_t, Hit> hits;
  const auto offer = [&](const Part& part, const auto& point, uint32_t index, const PZVector3d& projected) {
    const PZVector2d pixel((1 + projected.x) / 2 * size.x, (1 - projected.y) / 2 * size.y);
    // The window includes its far edges, but a point exactly on one belongs to the next pixel.
    if (pixel.x < first.x || pixel.x >= end.x || pixel.y < first.y || pixel.y >= end.y) return;
    const auto [x, y] = PZVector2T<int>(pixel);
    const double depth = (1 + projected.z) / 2;
    // One slot for all when only the nearest is wanted, else one for each pixel: (10, 2) in a
    // viewport 800 wide has key 1610.
    Hit& hit = hits[nearestOnly ? 0 : int64_t{y} * camera.viewportWidth + x];
    if (!(depth < hit.depth)) return;
    hit = {depth,
           x,
           y,
           &part,
           index,
           point.getRGBA(),
           point.getNormalIndex(),
           positionOf(point, part.id->entry->corner())};
  };
  Window(camera, first, end).forEachPoint(points, offer);

  std::vector<IntersectionPixelInformation> pixels;
  pixels.reserve(hits.size());
  for (const auto& [key, hit] : hits) pixels.push_back(hit.describe());
  // The map has no useful order, so the rows are put in order here.
  std::ranges::sort(pixels, {}, [](const auto& pixel) { return std::pair(pixel.y, pixel.x); });
  return pixels;
}

std::optional<PZVector3d> findClosestPoint(const ShownPoints& points, const CameraViewParams& camera,
                                           const PZVector2d& corner1, const PZVector2d& corner2,
                                           const PZVector3d* reference) {
  std::optional<PZVector3d> closest;
  double least = INFINITY;
  const auto offer = [&](const Part& part, const auto& point, uint32_t, const PZVector3d& projected) {
    const PZVector3d position = part.scan->getTransform() * positionOf(point, part.id->entry->corner());
    // The squared distance orders points as the distance does. The two measures never mix, as
    // `reference` is the same for the whole search.
    const double distance = reference ? (position - *reference).lengthSquared() : projected.z;
    // Must come before `least` is lowered, or the comparison would never hold.
    if (distance < least) closest = position;
    least = std::min(least, distance);
  };
  Window(camera, corner1, corner2).forEachPoint(points, offer);
  return closest;
}

bool isInside(const ShownPoints& points, const APZSelectionFilter& volume, bool all) {
  const auto hasPointOn = [&](APZSpatialFilter::FilterResult side) {
    return std::ranges::any_of(points.getParts(), [&](const Part& part) {
      const PZBox box = part.getBox().getTransformed(part.scan->getTransform());
      const auto verdict = volume.checkVoxel(box.getMin().data(), box.getMax().data());
      // A box wholly on the other side has no point to offer. On the wanted side any shown point
      // will do, and only a box that is cut has its points tested one by one.
      if (verdict != side && verdict != APZSpatialFilter::Intersects) return false;
      const PositionDecoder decode(part.scan->getTransform(), part.id->entry->corner());
      return part.visit(part.count, [&](auto records) {
        return std::ranges::any_of(records, [&](const auto& point) {
          return isShown(point) && (verdict == side || volume.checkPoint(decode(point).data()) == side);
        });
      });
    });
  };
  // Without shown points this is false, even with `all`. The second search runs only if the first
  // found a point.
  return hasPointOn(APZSpatialFilter::Inside) && !(all && hasPointOn(APZSpatialFilter::Outside));
}

}  // namespace Kestrava::Quillora::SDK::Engine

#include <quillora/platform/engine/view/qoCameraView.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

/// At this width a cell's diagonal stays within three point sizes even in a corner, where perspective stretches it
/// most. In the middle of a usual picture that makes a cell about one point size wide.
constexpr double MaxCellInPointSizes = 1.7;

/// The highest value of a plane over a box.
double highestValue(const PZPlane& plane, const PZBox& box) {
  const PZVector3d& normal = plane.getNormal();
  return plane.valueAt(box.getCenter()) + componentMax(normal, -normal).dot(box.getSize()) / 2;
}

}  // namespace

qoCameraView::qoCameraView(const CameraViewParams& camera) : camera_(camera) {
  const PZProjection toClip = camera.projection * camera.modelView;
  const PZVector4d& w = toClip.getRow(3);
  w_ = PZPlane(w.xyz(), w.w);
  for (int side = 0; side < 6; ++side) {
    const PZVector4d& row = toClip.getRow(side / 2);
    const double sign = side % 2 ? -1 : 1;
    frustum_[side] = PZPlane(w.xyz() + row.xyz() * sign, w.w + row.w * sign);
  }

  const auto atEdge = [&](size_t axis, int pixels) {
    return pixels / 2.0 *
           std::max(frustum_[2 * axis].getNormal().length(), frustum_[2 * axis + 1].getNormal().length());
  };
  const double across = atEdge(0, camera.viewportWidth), down = atEdge(1, camera.viewportHeight);
  const double inMiddle = std::min(camera.viewportWidth * toClip.getRow(0).xyz().length(),
                                   camera.viewportHeight * toClip.getRow(1).xyz().length()) /
                          2;
  pixelsPerMetre_ = std::sqrt(across * across + down * down - inMiddle * inMiddle);
}

int qoCameraView::CalcLOD(const PZVector3d& center, double radius) const {
  const auto reaches = [&](const PZPlane& plane) {
    return plane.valueAt(center) >= -radius * plane.getNormal().length();
  };
  if (!std::ranges::all_of(frustum_, reaches)) return 0;
  return levelFor(2 * radius / std::numbers::sqrt3, w_.valueAt(center) - radius * w_.getNormal().length());
}

int qoCameraView::CalcLOD(const PZBox& box) const {
  const auto reaches = [&](const PZPlane& plane) { return highestValue(plane, box) >= 0; };
  if (box.isEmpty() || !std::ranges::all_of(frustum_, reaches)) return 0;
  return levelFor(box.getSize().maxComponent(), 2 * w_.valueAt(box.getCenter()) - highestValue(w_, box));
}

int qoCameraView::levelFor(double edge, double nearestW) const {
  if (!(nearestW > 0)) return MaxLevel;
  const double level =
      std::ceil(std::log2(edge * pixelsPerMetre_ / (nearestW * camera_.pointSize * MaxCellInPointSizes)));
  return level > 1 ? static_cast<int>(std::min<double>(level, MaxLevel)) : 1;
}

}  // namespace Kestrava::Quillora::SDK::Engine

#include <quillora/platform/common/PZBox.h>
#include <quillora/sdk/filters/PZCircleSpatialFilter.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// Takes an offset from the centre to its part across the axis.
PZRotationMatrix across(const PZVector3d& axis) {
  return {PZVector3d(1, 0, 0) - axis * axis.x, PZVector3d(0, 1, 0) - axis * axis.y,
          PZVector3d(0, 0, 1) - axis * axis.z};
}

/// Whether a plane keeps the hull of `corners` farther than `radius` from the origin. The plane is sought at the hull's
/// point nearest to the origin, which each step along the edge to the lowest corner comes closer to.
bool staysBeyond(const std::array<PZVector3d, 8>& corners, double radius) {
  constexpr int MaxSteps = 32;
  PZVector3d nearest = corners[0];
  for (int step = 0; step < MaxSteps && nearest.length() > radius; ++step) {
    const PZVector3d lowest = std::ranges::min(corners, {}, [&](const PZVector3d& c) { return c.dot(nearest); });
    if (lowest.dot(nearest) > radius * nearest.length()) return true;
    const PZVector3d edge = lowest - nearest;
    nearest += edge * std::min(1.0, -nearest.dot(edge) / edge.lengthSquared());
  }
  return false;
}

}  // namespace

/// The offset from the axis is a linear map of the offset from the centre, and stays one under any transform.
struct PZCircleSpatialFilter::Impl {
  PZVector3d offsetFromAxis(const PZVector3d& point) const { return toOffset * (point - center); }
  bool covers(const PZVector3d& offset) const { return offset.lengthSquared() <= radius * radius; }

  PZVector3d center;
  PZRotationMatrix toOffset;
  double radius;
};

PZCircleSpatialFilter::PZCircleSpatialFilter(const double* center, const double* axis, double radius)
    : PZCircleSpatialFilter(Impl{PZVector3d(center), across(PZVector3d(axis).normalized()), std::abs(radius)}) {}
PZCircleSpatialFilter::PZCircleSpatialFilter(const Impl& impl) : impl_(new Impl(impl)) {}
PZCircleSpatialFilter::~PZCircleSpatialFilter() = default;

APZSpatialFilter::FilterResult PZCircleSpatialFilter::checkVoxel(const double* min, const double* max) const {
  std::array<PZVector3d, 8> corners = PZBox(PZVector3d(min), PZVector3d(max)).getCorners();
  for (PZVector3d& corner : corners) corner = impl_->offsetFromAxis(corner);
  if (std::ranges::all_of(corners, [&](const PZVector3d& corner) { return impl_->covers(corner); })) return Inside;
  return staysBeyond(corners, impl_->radius) ? Outside : Intersects;
}

APZSpatialFilter::FilterResult PZCircleSpatialFilter::checkPoint(const double* xyz) const {
  return impl_->covers(impl_->offsetFromAxis(PZVector3d(xyz))) ? Inside : Outside;
}

APZSpatialFilter* PZCircleSpatialFilter::transformFilter(const PZTransform& transform) const {
  return new PZCircleSpatialFilter(
      Impl{transform * impl_->center, impl_->toOffset * transform.getInverse().getRotation(), impl_->radius});
}

APZSpatialFilter* PZCircleSpatialFilter::clone() const { return new PZCircleSpatialFilter(*impl_); }

}  // namespace Kestrava::Quillora::SDK::Interface

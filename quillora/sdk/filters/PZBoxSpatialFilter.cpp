/*
 * Tests points and boxes against an axis-aligned box. A shift yields another box filter, while
 * other transforms rebuild the box as an intersection of planes and let that filter move itself.
 */
#include <quillora/platform/common/PZBox.h>
#include <quillora/sdk/filters/CombinedSpatialFilters.h>
#include <quillora/sdk/filters/PZBoxSpatialFilter.h>
#include <quillora/sdk/filters/PlaneSpatialFilters.h>

namespace Kestrava::Quillora::SDK::Interface {

struct PZBoxSpatialFilter::Impl {
  PZBox box;
};

PZBoxSpatialFilter::PZBoxSpatialFilter(const double* min, const double* max)
    : impl_(new Impl{{PZVector3d(min), PZVector3d(max)}}) {}
PZBoxSpatialFilter::~PZBoxSpatialFilter() = default;

APZSpatialFilter::FilterResult PZBoxSpatialFilter::checkVoxel(const double* min, const double* max) const {
  // Both boxes are axis-aligned, so when the two extreme corners are inside, everything between
  // them is too.
  if (checkPoint(min) == Inside && checkPoint(max) == Inside) return Inside;
  return impl_->box.intersects({PZVector3d(min), PZVector3d(max)}) ? Intersects : Outside;
}

APZSpatialFilter::FilterResult PZBoxSpatialFilter::checkPoint(const double* xyz) const {
  return impl_->box.contains(PZVector3d(xyz)) ? Inside : Outside;
}

APZSpatialFilter* PZBoxSpatialFilter::transformFilter(const PZTransform& transform) const {
  const PZVector3d min = impl_->box.getMin(), max = impl_->box.getMax();
  // Only without a turn or scale do the shifted corners still describe the whole box.
  if (transform.getRotation() == PZRotationMatrix()) {
    const PZVector3d& shift = transform.getTranslation();
    return new PZBoxSpatialFilter((min + shift).data(), (max + shift).data());
  }

  // The normals point inwards, so values are positive within. With min.x = 2 and max.x = 5, the
  // point x = 5 gives 3 and 0 on the first two faces and is kept; x = 6 gives -1 on the second and
  // is dropped.
  const double faces[][4] = {{1, 0, 0, -min.x}, {-1, 0, 0, max.x}, {0, 1, 0, -min.y},
                             {0, -1, 0, max.y}, {0, 0, 1, -min.z}, {0, 0, -1, max.z}};
  // Each face alone, as a multi-plane filter, keeps what lies on it, as the box does.
  PZMultiSpatialFilter planes(PZMultiSpatialFilter::Intersection);
  for (const double* face : faces) {
    PZMultiPlaneSpatialFilter plane;
    plane.AddPlane(face);
    planes.addFilter(&plane);
  }
  return planes.transformFilter(transform);
}

APZSpatialFilter* PZBoxSpatialFilter::clone() const {
  return new PZBoxSpatialFilter(impl_->box.getMin().data(), impl_->box.getMax().data());
}

}  // namespace Kestrava::Quillora::SDK::Interface

/*
 * Evaluates plane equations for points and boxes, either for one plane or for a convex set of
 * them. For a box, the sign of each normal component picks the two corners that bound the plane's
 * value. In the multi-plane filter, the box check can record which planes cut the box, and the
 * point check then relies on that record. With a record lent, checkVoxel must therefore run on a
 * box before checkPoint is asked about the points in it.
 */
#include <quillora/platform/common/PZPlane.h>
#include <quillora/sdk/filters/PlaneSpatialFilters.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

double valueAt(const PZVector4d& plane, const double* xyz) { return plane.dot({PZVector3d(xyz), 1}); }

// The value is linear, so its extremes over the box lie at corners. For x - y and a box from (2,
// 0, 0) to (3, 1, 1), the lowest is 2 - 1 = 1 and the highest 3 - 0 = 3, so the box is Inside.
APZSpatialFilter::FilterResult sideOfBox(const PZVector4d& plane, const double* min, const double* max) {
  double lowest[3], highest[3];
  for (int axis = 0; axis < 3; ++axis) {
    const bool rises = plane.xyz()[axis] > 0;
    lowest[axis] = (rises ? min : max)[axis];
    highest[axis] = (rises ? max : min)[axis];
  }
  // A box that just touches the plane has an extreme of 0 and counts as Intersects. That suits
  // both filters, which treat points on the plane differently and settle them in checkPoint.
  if (valueAt(plane, lowest) > 0) return APZSpatialFilter::Inside;
  return valueAt(plane, highest) < 0 ? APZSpatialFilter::Outside : APZSpatialFilter::Intersects;
}

std::array<double, 4> moved(const PZVector4d& coefficients, const PZTransform& transform) {
  PZPlane plane(coefficients.xyz(), coefficients.w);
  plane.transform(transform);
  const auto [a, b, c] = plane.getNormal();
  return {a, b, c, plane.getDistance()};
}

}  // namespace

struct PZPlaneSpatialFilter::Impl {
  PZVector4d plane;
};

PZPlaneSpatialFilter::PZPlaneSpatialFilter(const double* plane) : impl_(new Impl{{PZVector3d(plane), plane[3]}}) {}
PZPlaneSpatialFilter::~PZPlaneSpatialFilter() = default;

APZSpatialFilter::FilterResult PZPlaneSpatialFilter::checkVoxel(const double* min, const double* max) const {
  return sideOfBox(impl_->plane, min, max);
}

APZSpatialFilter::FilterResult PZPlaneSpatialFilter::checkPoint(const double* xyz) const {
  return valueAt(impl_->plane, xyz) > 0 ? Inside : Outside;
}

APZSpatialFilter* PZPlaneSpatialFilter::transformFilter(const PZTransform& transform) const {
  return new PZPlaneSpatialFilter(moved(impl_->plane, transform).data());
}

APZSpatialFilter* PZPlaneSpatialFilter::clone() const {
  const auto [a, b, c, d] = impl_->plane;
  return new PZPlaneSpatialFilter(std::array{a, b, c, d}.data());
}

struct PZMultiPlaneSpatialFilter::Impl {
  PZBuffer<PZVector4d> planes{16};
  // Borrowed from the caller, who must keep it alive while it is set; the filter does not free it.
  PZBuffer<unsigned int>* intersected = nullptr;
  unsigned int planesOnGPU = 0;
};

PZMultiPlaneSpatialFilter::PZMultiPlaneSpatialFilter() : impl_(new Impl) {}
PZMultiPlaneSpatialFilter::PZMultiPlaneSpatialFilter(const PZMultiPlaneSpatialFilter& other)
    : impl_(new Impl(*other.impl_)) {}
PZMultiPlaneSpatialFilter::~PZMultiPlaneSpatialFilter() = default;

void PZMultiPlaneSpatialFilter::AddPlane(double a, double b, double c, double d) { impl_->planes.Append({a, b, c, d}); }

void PZMultiPlaneSpatialFilter::AddPlanes(const double* planes, unsigned int count) {
  for (; count > 0; --count, planes += 4) AddPlane(planes[0], planes[1], planes[2], planes[3]);
}

// The lent record and the GPU count stay as they were.
void PZMultiPlaneSpatialFilter::ClearPlanes() { impl_->planes.Cleanup(); }
const PZBuffer<PZVector4d>& PZMultiPlaneSpatialFilter::GetPlanes() const { return impl_->planes; }
void PZMultiPlaneSpatialFilter::SetIntersectedPlanes(PZBuffer<unsigned int>* record) const {
  // Allowed in a const method because constness stops at the pointer to Impl.
  impl_->intersected = record;
}
const PZBuffer<unsigned int>* PZMultiPlaneSpatialFilter::GetIntersectedPlanes() const { return impl_->intersected; }
void PZMultiPlaneSpatialFilter::SetPlanesOnGPU(unsigned int count) { impl_->planesOnGPU = count; }
unsigned int PZMultiPlaneSpatialFilter::GetPlanesOnGPU() const { return impl_->planesOnGPU; }

APZSpatialFilter::FilterResult PZMultiPlaneSpatialFilter::checkVoxel(const double* min, const double* max) const {
  const auto& [planes, intersected, planesOnGPU] = *impl_;
  // Cleared before any return, so that cuts from the previous box do not leak into this one.
  if (intersected) intersected->Reset();

  FilterResult result = Inside;
  for (unsigned int index = 0; index < planes.GetSize(); ++index) {
    const FilterResult side = sideOfBox(*planes[index], min, max);
    if (side == Outside) return Outside;
    // A leading GPU plane has had its chance to drop the box, and its cut is not noted. With a GPU
    // count of 2, cuts by planes 1 and 3 record only 3, while a cut by plane 1 alone leaves the
    // box Inside.
    if (side == Inside || index < planesOnGPU) continue;
    result = Intersects;
    if (intersected) intersected->Append(index);
  }
  return result;
}

APZSpatialFilter::FilterResult PZMultiPlaneSpatialFilter::checkPoint(const double* xyz) const {
  const PZBuffer<PZVector4d>& planes = impl_->planes;
  // The lookup is checked before use, since a record may hold an index noted before the planes
  // were cleared.
  const auto drops = [&](unsigned int index) { return planes[index] && valueAt(*planes[index], xyz) < 0; };
  // An empty record means that no noted plane cuts the box, so its points pass untested.
  if (impl_->intersected) return std::ranges::any_of(*impl_->intersected, drops) ? Outside : Inside;
  for (unsigned int index = impl_->planesOnGPU; index < planes.GetSize(); ++index) {
    if (drops(index)) return Outside;
  }
  return Inside;
}

APZSpatialFilter* PZMultiPlaneSpatialFilter::transformFilter(const PZTransform& transform) const {
  auto filter = std::make_unique<PZMultiPlaneSpatialFilter>();
  // Only the planes carry over: unlike a clone, the moved filter starts without a record and with
  // a GPU count of 0.
  for (const PZVector4d& plane : impl_->planes) filter->AddPlane(moved(plane, transform).data());
  return filter.release();
}

APZSpatialFilter* PZMultiPlaneSpatialFilter::clone() const { return new PZMultiPlaneSpatialFilter(*this); }

}  // namespace Kestrava::Quillora::SDK::Interface

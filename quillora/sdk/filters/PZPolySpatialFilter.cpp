/*
 * Tests points and boxes against a polygon in the plane they are projected to. A point is
 * projected and checked directly. A box becomes a flat outline, which is compared with each
 * polygon edge until one touches; if none does, the box's centre decides. Moving the filter leaves
 * the polygon alone and changes the transform that leads to it.
 */
#include <quillora/platform/common/PZBox.h>
#include <quillora/sdk/filters/PZPolySpatialFilter.h>
#include <quillora/sdk/filters/SpatialFilterGeometryUtility.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// A box as it is projected: the centre and the three half edges.
struct Outline {
  /// Two convex figures that do not meet are parted along one of their edges' directions. The axes serve for an outline
  /// that has shrunk to a line or a point.
  bool touches(const PZVector2d& a, const PZVector2d& b) const {
    for (const PZVector2d& along :
         {b - a, halfEdges[0], halfEdges[1], halfEdges[2], PZVector2d(1, 0), PZVector2d(0, 1)}) {
      // The cross product measures offsets across `along`, and the outline extends from its centre
      // by the sum over its half edges. For `along` (1, 0) and half edges (0, 2), (1, 1) and (0,
      // 0), the reach is 3, so an edge whose ends both lie 4 above the centre is apart.
      double reach = 0;
      for (const PZVector2d& halfEdge : halfEdges) reach += std::abs(along.cross(halfEdge));
      const double ofA = along.cross(a - center), ofB = along.cross(b - center);
      // The comparison is strict, so mere contact counts as touching. A repeated vertex makes `b -
      // a` zero, which gives 0 on both sides and parts nothing.
      if (std::min(ofA, ofB) > reach || std::max(ofA, ofB) < -reach) return false;
    }
    return true;
  }

  PZVector2d center;
  std::array<PZVector2d, 3> halfEdges;
};

/// The shortest turn that takes `normal` onto the z axis; none when it lies along that.
PZTransform flattening(const PZVector3d& normal) {
  const PZVector3d axis = normal.cross({0, 0, 1});
  // `normal` must have unit length for the arccosine to give the angle. A normal along -z needs no
  // turn either, as the prism runs along the same line.
  return equals(axis, PZVector3d()) ? PZTransform() : PZTransform({axis, std::acos(normal.z)}, {});
}

}  // namespace

struct PZPolySpatialFilter::Impl {
  /// `w` is 1 for a point and 0 for a direction.
  PZVector2d project(const PZVector3d& v, double w) const {
    return {combined.getRow(0).dot({v, w}), combined.getRow(1).dot({v, w})};
  }

  PZBuffer<PZVector2d> polygon;
  PZTransform transform;
  PZProjection projection;
  // Computed from the two members above, so it must stay declared after them.
  PZProjection combined = projection * transform;
};

PZPolySpatialFilter::PZPolySpatialFilter(const PZBuffer<PZVector2d>& polygon, const PZTransform& transform,
                                         const PZProjection& projection) {
  init(polygon, transform, projection);
}

PZPolySpatialFilter::PZPolySpatialFilter(const PZBuffer<PZVector3d>& points, const double* normal,
                                         const PZProjection& projection) {
  // The same turn flattens the polygon here and is later applied to the tested points, so both end
  // up in one plane.
  const PZTransform transform = flattening(PZVector3d(normal).normalized());
  PZBuffer<PZVector2d> polygon;
  for (const PZVector3d& point : points) {
    const PZVector3d flat = transform * point;
    polygon.Append({flat.x, flat.y});
  }
  init(polygon, transform, projection);
}

PZPolySpatialFilter::~PZPolySpatialFilter() = default;

void PZPolySpatialFilter::init(const PZBuffer<PZVector2d>& polygon, const PZTransform& transform,
                               const PZProjection& projection) {
  impl_.reset(new Impl{polygon, transform, projection});
}

APZSpatialFilter::FilterResult PZPolySpatialFilter::checkVoxel(const double* min, const double* max) const {
  const PZBox box{PZVector3d(min), PZVector3d(max)};
  // An empty polygon has no tail to start from below. A box without size is a point and gets a
  // definite answer, never Intersects.
  if (impl_->polygon.Empty() || box.getMin() == box.getMax()) return checkPoint(min);

  const PZVector3d half = box.getSize() / 2;
  const Outline outline{
      impl_->project(box.getCenter(), 1),
      {impl_->project({half.x, 0, 0}, 0), impl_->project({0, half.y, 0}, 0), impl_->project({0, 0, half.z}, 0)}};
  // Starting from the last vertex makes the first edge the one that closes the polygon.
  PZVector2d previous = *impl_->polygon.GetTail();
  for (const PZVector2d& vertex : impl_->polygon) {
    if (outline.touches(std::exchange(previous, vertex), vertex)) return Intersects;
  }
  // With no edge touching the outline, the whole box lies on one side, and its centre can speak
  // for it.
  return checkPoint(box.getCenter().data());
}

APZSpatialFilter::FilterResult PZPolySpatialFilter::checkPoint(const double* xyz) const {
  return SpatialFilterGeometryUtility::pointInPolygon(impl_->project(PZVector3d(xyz), 1), impl_->polygon) ? Inside
                                                                                                          : Outside;
}

APZSpatialFilter* PZPolySpatialFilter::transformFilter(const PZTransform& transform) const {
  // A tested point is first taken back by the inverse, then follows the old path to the polygon.
  return new PZPolySpatialFilter(impl_->polygon, impl_->transform * transform.getInverse(), impl_->projection);
}

APZSpatialFilter* PZPolySpatialFilter::clone() const {
  return new PZPolySpatialFilter(impl_->polygon, impl_->transform, impl_->projection);
}

}  // namespace Kestrava::Quillora::SDK::Interface

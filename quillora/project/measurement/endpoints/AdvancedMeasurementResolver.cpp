/*
 * Finds where two faces meet by going from the first point, within its face and square to the
 * common edge, to the second face's plane.
 */
#include <quillora/platform/common/PZPlane.h>
#include <quillora/platform/common/VectorMath.h>
#include <quillora/project/measurement/endpoints/AdvancedMeasurementResolver.h>

namespace Kestrava::Brimvale::Project {

AdvancedMeasurementPoints AdvancedMeasurementResolver::resolve(const Face& first, const Face& second) {
  const double sineOfOneDegree = std::cos(Math::toRadians(89));
  if (!Math::areParallel(first.normal, second.normal, sineOfOneDegree)) {
    const PZVector3d edge = first.normal.cross(second.normal).normalized();
    // With normals (0,0,1) and (1,0,0) the edge is (0,1,0), so the line runs along (-1,0,0).
    const PZLine3d towardsEdge(first.point, first.normal.cross(edge));
    if (const auto vertex = PZPlane(second.normal, second.point).intersect(towardsEdge)) {
      return {first.point, PZPlane(edge, first.point).projectionInPlane(second.point), *vertex};
    }
  }
  return {first.point, second.point, (first.point + second.point) / 2};
}

}  // namespace Kestrava::Brimvale::Project

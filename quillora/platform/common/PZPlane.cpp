#include <quillora/platform/common/PZPlane.h>

namespace Kestrava::Brimvale::Common {

PZVector3d PZPlane::projectionInPlane(const PZVector3d& point) const {
  return intersect({point, normal_}).value_or(point);
}

std::optional<PZVector3d> PZPlane::intersect(const PZLine3d& line) const {
  const double approach = normal_.dot(line.getDirection());
  if (approach == 0) return std::nullopt;
  const PZVector3d point = line.getPointOnLine() - line.getDirection() * (valueAt(line.getPointOnLine()) / approach);
  return point.isFinite() ? std::optional(point) : std::nullopt;
}

void PZPlane::transform(const PZTransform& transform) {
  const PZVector3d normal = transform.getNormalMatrix() * normal_;
  const double rescale = normal.length() > 0 ? normal_.length() / normal.length() : 1;
  distance_ = (distance_ - normal.dot(transform.getTranslation())) * rescale;
  normal_ = normal * rescale;
}

}  // namespace Kestrava::Brimvale::Common

#include <quillora/platform/common/PZCircle.h>
#include <quillora/platform/common/PZRotationMatrix.h>
#include <quillora/platform/common/VectorMath.h>

namespace Kestrava::Brimvale::Common::Math {

double angleBetween(const PZVector3d& a, const PZVector3d& b) {
  if (a == PZVector3d() || b == PZVector3d()) return 0;
  return std::atan2(a.cross(b).length(), a.dot(b));
}

bool areParallel(const PZVector3d& a, const PZVector3d& b, double tolerance) {
  const double lengths = a.length() * b.length();
  return lengths > 0 && a.cross(b).length() <= tolerance * lengths;
}

PZVector3d getNormalizedOrthogonalVector(const PZVector3d& a) {
  if (a.x == 0) return {1, 0, 0};
  return (std::abs(a.x) > std::abs(a.z) ? PZVector3d(-a.y, a.x, 0) : PZVector3d(0, -a.z, a.y)).normalized();
}

PZVector3d getNormalizedOrthogonalVector(const PZVector3d& a, const PZVector3d& b) {
  // Below this sine the cross product is mostly rounding error, and may point anywhere.
  constexpr double SmallestSine = 1e-10;
  const PZVector3d normal = a.normalized().cross(b.normalized());
  return normal.length() > SmallestSine ? normal.normalized() : getNormalizedOrthogonalVector(a);
}

PZVector3d rotatePoint(const PZVector3d& point, const PZVector3d& axis, const PZVector3d& centre, double angle) {
  return centre + PZRotationMatrix(axis, angle) * (point - centre);
}

std::vector<PZVector3d> generateCircle(const PZVector3d& normal, double radius, int count) {
  const PZCircle circle({}, normal, radius);
  std::vector<PZVector3d> points;
  points.reserve(std::max(count, 0));
  for (int i = 0; i < count; ++i) points.push_back(circle.pointAt(2 * Pi * i / count));
  return points;
}

}  // namespace Kestrava::Brimvale::Common::Math

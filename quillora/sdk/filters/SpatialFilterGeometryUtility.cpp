#include <quillora/sdk/filters/SpatialFilterGeometryUtility.h>

namespace Kestrava::Quillora::SDK::Interface::SpatialFilterGeometryUtility {
namespace {

bool isOnEdge(const PZVector2d& p, const PZVector2d& a, const PZVector2d& b) {
  return (b - a).cross(p - a) == 0 && (a - p).dot(b - p) <= 0;
}

/// Whether the ray from `p` towards +x meets an edge that spans its height.
bool passesRightOf(const PZVector2d& p, const PZVector2d& a, const PZVector2d& b) {
  const double side = (b - a).cross(p - a);
  return b.y > a.y ? side >= 0 : side <= 0;
}

}  // namespace

bool pointInPolygon(const PZVector2d& point, const PZBuffer<PZVector2d>& polygon) {
  if (polygon.Empty()) return false;

  // Off the outline, an edge counts when its ends lie on either side of the ray. On it, callers rely on another rule:
  // a vertex on the ray counts once, whatever its edges do.
  bool inside = false, insideByVertices = false, onOutline = false;
  PZVector2d a = *polygon.GetTail();
  for (const PZVector2d& b : polygon) {
    if (std::min(a.y, b.y) <= point.y && point.y <= std::max(a.y, b.y)) {
      const bool meetsRay = passesRightOf(point, a, b);
      inside ^= (a.y > point.y) != (b.y > point.y) && meetsRay;
      insideByVertices ^= a.y == point.y ? a.x >= point.x : b.y != point.y && meetsRay;
      onOutline |= isOnEdge(point, a, b);
    }
    a = b;
  }
  return onOutline ? insideByVertices : inside;
}

void convexHull(PZBuffer<PZVector2d>& hull, PZBuffer<PZVector2d>& points) {
  hull.Reset();
  if (points.Empty()) return;

  const PZVector2d pivot = std::ranges::max(points, {}, [](const PZVector2d& p) { return std::pair(p.y, p.x); });
  points.RemoveFast(pivot);
  hull.Append(pivot);

  // No point lies above the pivot, so the angle of the way back to it rises from 0 to π. Of points in line, the nearer
  // comes first, or the scan would turn back on itself and lose the farther.
  const auto angleOf = [&](const PZVector2d& p) { return std::atan2(pivot.y - p.y, pivot.x - p.x); };
  std::ranges::stable_sort(points, {},
                           [&](const PZVector2d& p) { return std::pair(angleOf(p), (p - pivot).lengthSquared()); });

  for (const PZVector2d& point : points) {
    if (point == pivot || point == *hull.GetTail()) continue;
    while (hull.GetSize() >= 2) {
      const PZVector2d &a = hull.end()[-2], &b = hull.end()[-1];
      if ((b - a).cross(point - a) >= 0) break;
      hull.Resize(hull.GetSize() - 1);
    }
    hull.Append(point);
  }
}

}  // namespace Kestrava::Quillora::SDK::Interface::SpatialFilterGeometryUtility

/*
 * Decides when two records count as equal. Numbers, flags and colours are tied into tuples and
 * must match exactly, while matrices, positions and normals go through `equals`. Equality with a
 * tolerance does not carry over: a may equal b and b equal c without a equalling c.
 */
#include <quillora/sdk/query/QueryRecords.h>

#include <cwchar>
#include <tuple>

namespace Kestrava::Quillora::SDK::Interface {

bool PZCameraProjection::operator==(const PZCameraProjection& other) const {
  const auto exact = [](const PZCameraProjection& c) { return std::tie(c.viewportWidth, c.viewportHeight, c.viewId); };
  return exact(*this) == exact(other) && equals(projection, other.projection) && equals(transform, other.transform);
}

bool PZScanProperties::operator==(const PZScanProperties& other) const {
  const auto exact = [](const PZScanProperties& s) {
    // The elements of `hostValues` are tied one by one, because an array tied whole would compare
    // by address.
    return std::tie(s.color, s.size, s.kind, s.hostTag, s.scanIndex, s.hostValues[0], s.hostValues[1], s.hasIntensity);
  };
  // Compares up to the first terminator, so leftovers behind it do not count, and reads no further
  // than the array when there is none.
  return exact(*this) == exact(other) && equals(transform, other.transform) &&
         std::wcsncmp(id, other.id, MaxTextSize) == 0;
}

bool PZNodeProperties::operator==(const PZNodeProperties& other) const {
  return index == other.index && equals(min, other.min) && equals(max, other.max);
}

PZIntersectionPixel::PZIntersectionPixel(int x, int y, double depth, int scanIndex, const PZVector3d& point,
                                         const PZVector3d& normal, const PZVector4b& color, int containerIndex,
                                         int pointIndex)
    : x(x),
      y(y),
      depth(depth),
      point(point),
      normal(normal),
      color(color),
      scanIndex(scanIndex),
      containerIndex(containerIndex),
      pointIndex(pointIndex) {}

bool PZIntersectionPixel::operator==(const PZIntersectionPixel& other) const {
  const auto exact = [](const PZIntersectionPixel& p) {
    return std::tie(p.x, p.y, p.depth, p.color, p.scanIndex, p.containerIndex, p.pointIndex);
  };
  return exact(*this) == exact(other) && equals(point, other.point) && equals(normal, other.normal);
}

}  // namespace Kestrava::Quillora::SDK::Interface

/*
 * Pairs library filters with plain predicates that should keep the same points, so that a test can
 * compare the two. The two public functions set up simple cases, and combined() and inverted()
 * build nested ones from them, deriving filter, name and predicate together. Spatial predicates
 * take a position, attribute predicates an index into the cloud's arrays.
 */
#include "tests/support/Filters.h"

namespace Kestrava::Tests {
namespace {

// Serves spatial and attribute filters alike, as the predicate takes whatever its parts take. An
// operation other than Union is treated as an intersection.
template <class Multi, class Case>
Case combined(typename Multi::SetOperation operation, const Case& a, const Case& b) {
  const auto filter = std::make_shared<Multi>(operation);
  filter->addFilter(a.filter.get());
  filter->addFilter(b.filter.get());
  const bool either = operation == Multi::Union;
  // Captures copies of both cases, not just their predicates. These hold the shared pointers, so
  // the inner filters live at least as long as the new predicate.
  return {"(" + a.name + (either ? " or " : " and ") + b.name + ")", filter, [=](const auto& point) {
            return either ? a.keeps(point) || b.keeps(point) : a.keeps(point) && b.keeps(point);
          }};
}

// The predicate holds a copy of the case, and with it the filter that is inverted.
template <class Inverse, class Case>
Case inverted(const Case& a) {
  return {"not " + a.name, std::make_shared<Inverse>(a.filter.get()),
          [=](const auto& point) { return !a.keeps(point); }};
}

/// An L, standing upright across the y axis.
SpatialCase prismAround(const PZVector3d& c) {
  // The outline lies in the x-z plane and is swept along y, so the predicate leaves y out. At x =
  // 3, a point at z = -1 is in the foot of the L and kept; one at z = 4 is in the notch and not.
  PZBuffer<PZVector3d> outline;
  for (const auto [x, z] : {PZVector2d(-8, -2), {8, -2}, {8, 0}, {0, 0}, {0, 9}, {-8, 9}})
    outline.Append(c + PZVector3d(x, 0, z));
  return {"polygon", std::make_shared<PZPolySpatialFilter>(outline, PZVector3d(0, 2, 0).data(), PZProjection()),
          [c](const PZVector3d& p) {
            const PZVector3d d = p - c;
            return std::abs(d.x) < 8 && d.z > -2 && d.z < 9 && (d.x < 0 || d.z < 0);
          }};
}

}  // namespace

std::vector<SpatialCase> everySpatialFilter(const PZVector3d& center) {
  // Moves the centre off the millimetre grid on which clouds are made. Around the origin the box
  // begins at x = -5.98766, between two grid positions, so no point lies on the face and it does
  // not matter whether the limit itself counts.
  const PZVector3d c = center + PZVector3d(0.01234, 0.02345, 0.03456), n(1, 2, -0.5), axis(1, 0.3, 0.2);
  const PZBox extent(c - PZVector3d(6, 5, 4), c + PZVector3d(7, 4, 9));
  const auto wedge = std::make_shared<PZMultiPlaneSpatialFilter>();
  // These are x - c.x ≥ -1 and y - c.y ≤ z - c.z + 2, with all terms brought to one side.
  wedge->AddPlane(1, 0, 0, 1 - c.x);
  wedge->AddPlane(0, -1, 1, c.y - c.z + 2);

  // The last number, -n · c, puts the plane through `c`. The normal need not have length 1, since
  // the predicate looks at the sign alone.
  const SpatialCase plane{"plane", std::make_shared<PZPlaneSpatialFilter>(std::array{n.x, n.y, n.z, -n.dot(c)}.data()),
                          [=](const PZVector3d& p) { return n.dot(p - c) > 0; }};
  const SpatialCase planes{"planes", wedge,
                           [=](const PZVector3d& p) { return p.x - c.x > -1 && p.y - c.y < p.z - c.z + 2; }};
  const SpatialCase box{"box", std::make_shared<PZBoxSpatialFilter>(extent.getMin().data(), extent.getMax().data()),
                        [=](const PZVector3d& p) { return extent.contains(p); }};
  // The length of the cross product with a unit vector is the distance from the axis. The
  // predicate sets no ends, so the cylinder runs on both ways.
  const SpatialCase cylinder{"cylinder", std::make_shared<PZCircleSpatialFilter>(c.data(), axis.data(), 1.5),
                             [=](const PZVector3d& p) { return (p - c).cross(axis.normalized()).length() < 1.5; }};
  // The same class as the cylinder; an axis of zero length makes it a sphere.
  const SpatialCase sphere{"sphere", std::make_shared<PZCircleSpatialFilter>(c.data(), PZVector3d().data(), 7),
                           [=](const PZVector3d& p) { return (p - c).length() < 7; }};
  // The inverse of no filter at all, which passes each point.
  const SpatialCase everything{"everything", std::make_shared<PZInverseFilter>(nullptr), [](auto&) { return true; }};

  using Multi = PZMultiSpatialFilter;
  // Outside the cylinder, and within the planes or the polygon.
  const SpatialCase nested = combined<Multi>(Multi::Intersection, inverted<PZInverseFilter>(cylinder),
                                             combined<Multi>(Multi::Union, planes, prismAround(c)));
  return {plane,
          planes,
          box,
          cylinder,
          sphere,
          prismAround(c),
          inverted<PZInverseFilter>(box),
          nested,
          everything,
          combined<Multi>(Multi::Intersection, box, combined<Multi>(Multi::Union, plane, everything))};
}

// The predicates read the cloud's arrays by reference when they are called.
std::vector<AttributeCase> everyAttributeFilter(const Cloud& cloud) {
  const auto facing = [&cloud](float angle) {
    const PZVector3f direction(0.25f, -0.5f, 1);
    // The filter's direction is in the space where the scan is placed, but the cloud's normals are
    // in the scan's own. Turning the direction back once spares turning each normal. Angles are in
    // radians, so 2.5 also admits normals that face away.
    const PZVector3d inScan = cloud.placement().getInverse().rotateOnly(PZVector3d(direction)).normalized();
    return AttributeCase{"normal", std::make_shared<PZNormalAttributeFilter>(direction, angle), [=, &cloud](size_t i) {
                           return std::acos(inScan.dot(PZVector3d(cloud.normals[i]).normalized())) < angle;
                         }};
  };
  const AttributeCase intensity{"intensity", std::make_shared<PZIntensityAttributeFilter>(40, 200), [&cloud](size_t i) {
                                  return cloud.intensities[i] >= 40 && cloud.intensities[i] <= 200;
                                }};
  // Limits count as inside. Green up to 255 and blue from 0 need no test of their own. The points
  // have an alpha of 255 and the limits 9, so the case also expects alpha to be ignored.
  const AttributeCase color{
      "colour", std::make_shared<PZRGBAttributeFilter>(PZColorRGBAb(10, 60, 0, 9), PZColorRGBAb(200, 255, 128, 9)),
      [&cloud](size_t i) {
        const auto [r, g, b, a] = cloud.colors[i];
        return r >= 10 && r <= 200 && g >= 60 && b <= 128;
      }};
  // Without lidar there are no classifications: the first test keeps the predicate from reading an
  // empty array, and no point is expected.
  const AttributeCase ground{"class", std::make_shared<PZClassificationAttributeFilter>(2),
                             [&cloud](size_t i) { return cloud.settings.isLidar && cloud.classifications[i] == 2; }};

  using Multi = PZMultiAttributeFilter;
  // The nested case keeps points whose normal is 1 radian or more off the direction and whose
  // class or colour fits. Without lidar, the colour alone decides that second part.
  return {intensity,
          color,
          ground,
          facing(0.7f),
          facing(2.5f),
          combined<Multi>(Multi::Intersection, inverted<PZInverseAttributeFilter>(facing(1)),
                          combined<Multi>(Multi::Union, ground, color))};
}

}  // namespace Kestrava::Tests

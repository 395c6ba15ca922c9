#pragma once

#include <quillora/platform/common/PZVector.h>

#include <vector>

/// Angles are radians, and no direction needs to be of unit length.
namespace Kestrava::Brimvale::Common::Math {

/// From 0 to pi; 0 when either vector is zero.
double angleBetween(const PZVector3d& a, const PZVector3d& b);

/// Whether the sine of the angle is at most `tolerance`, so opposite vectors are parallel. A zero vector never is.
bool areParallel(const PZVector3d& a, const PZVector3d& b, double tolerance);

/// Some unit vector at right angles to `a`.
PZVector3d getNormalizedOrthogonalVector(const PZVector3d& a);

/// The unit vector about which `a` turns counter-clockwise towards `b`. For parallel vectors, the answer for `a` alone.
PZVector3d getNormalizedOrthogonalVector(const PZVector3d& a, const PZVector3d& b);

/// Turns `point` counter-clockwise about the line through `centre` along `axis`.
PZVector3d rotatePoint(const PZVector3d& point, const PZVector3d& axis, const PZVector3d& centre, double angle);

/// `count` evenly spaced points around the origin, counter-clockwise about `normal`. The first is not repeated.
std::vector<PZVector3d> generateCircle(const PZVector3d& normal, double radius, int count);

}  // namespace Kestrava::Brimvale::Common::Math

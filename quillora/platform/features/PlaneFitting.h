#pragma once

// Lengths are metres and angles degrees. `angle` is how far the surface around a point may lean against the plane for
// the point to belong to it, which keeps out the foot of a wall that stands on a floor. An angle that is not between 0
// and 90 sets no limit. The same input always gives the same answer.

#include <quillora/platform/features/Patches.h>

#include <optional>

namespace Kestrava::Brimvale::DataFit {

struct FittedPlane {
  /// The mean of the inliers.
  PZVector3d point;

  /// Of unit length, its largest component positive.
  PZVector3d normal;

  /// The points that belong to the plane, ascending: those within three standard deviations of its measured noise.
  Indices inliers;
};

/// The plane that most points lie on, whatever the rest do; it needs about a quarter of them. Nothing when the points
/// span no plane, as those along a line do.
std::optional<FittedPlane> fitPlane(std::span<const PZVector3d> points, double angle);

/// Whether more than half of all points lie within `tolerance` of the plane.
bool verifyPlanarity(std::span<const PZVector3d> points, const FittedPlane& plane, double tolerance);

/// The plane of the points around `seed`, grown from neighbour to neighbour until it meets an edge, a gap or something
/// that stands on it. It follows a centimetre of unevenness beyond the noise. Nothing when the points there form no
/// plane.
std::optional<FittedPlane> propagatePlane(std::span<const PZVector3d> points, const PZVector3d& seed, double angle);

}  // namespace Kestrava::Brimvale::DataFit

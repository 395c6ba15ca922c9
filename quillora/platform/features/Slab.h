#pragma once

#include <quillora/platform/features/Spread.h>

#include <optional>
#include <span>

namespace Kestrava::Brimvale::DataFit {

/// A plane, and how far to either side of it the noise scatters its points.
struct Slab {
  /// Stored points are rounded to a millimetre, which alone takes them almost that far from their plane.
  static constexpr double MinReach = 0.001;

  double distanceTo(const PZVector3d& point) const { return std::abs(normal.dot(point - centre)); }
  bool holds(const PZVector3d& point) const { return distanceTo(point) <= reach; }

  PZVector3d centre;
  PZVector3d normal;
  double reach = MinReach;

  /// The standard deviation of its points in the direction along the plane in which that is least.
  double breadth = 0;
};

/// By least squares, for points without outliers. Nothing when they lie along a line.
std::optional<Slab> slabThrough(std::span<const PZVector3d> points);

/// The slab that holds the most points, provided that those are about a quarter of all. It needs no threshold, because
/// it measures the noise. The same points give the same answer.
std::optional<Slab> findDominantSlab(std::span<const PZVector3d> points);

}  // namespace Kestrava::Brimvale::DataFit

#pragma once

// Questions about the points that a view shows. Positions and volumes are in the host's frame.

#include <quillora/platform/baseapi/APZSelectionFilter.h>
#include <quillora/platform/engine/view/ShownPoints.h>

namespace Kestrava::Quillora::SDK::Engine {

/// Counted from the top left of the viewport.
struct PixelRectangle {
  int x, y, width, height;
};

struct IntersectionPixelInformation {
  int x, y;

  /// 0 at the near plane and 1 at the far one.
  double depth;
  PZVector3d point, normal;
  PZVector4b color;
  int scanIndex, containerIndex, pointIndex;
};

/// The nearest point in each pixel of the rectangle that has one, row by row, or only the nearest of all. What lies
/// outside the viewport is cut off.
std::vector<IntersectionPixelInformation> pick(const ShownPoints& points, const CameraViewParams& camera,
                                               const PixelRectangle& rectangle, bool nearestOnly);

/// Of the points between two pixel positions, in either order: the nearest to `reference`, or
/// without one to the camera.
std::optional<PZVector3d> findClosestPoint(const ShownPoints& points, const CameraViewParams& camera,
                                           const PZVector2d& corner1, const PZVector2d& corner2,
                                           const PZVector3d* reference);

/// Whether any point lies in the volume and, with `all`, none outside.
bool isInside(const ShownPoints& points, const APZSelectionFilter& volume, bool all);

}  // namespace Kestrava::Quillora::SDK::Engine

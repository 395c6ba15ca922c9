#pragma once

#include <quillora/platform/common/PZBuffer.h>
#include <quillora/platform/common/PZVector.h>

namespace Kestrava::Quillora::SDK::Interface::SpatialFilterGeometryUtility {

/// By the even-odd rule. Of the outline, some points count as inside and some do not.
QUILLORA_API bool pointInPolygon(const PZVector2d& point, const PZBuffer<PZVector2d>& polygon);

/// The hull starts at the highest point, the rightmost of several, and runs counter-clockwise; points on its edges
/// stay. `points` loses that first point and is sorted by the angle about it.
QUILLORA_API void convexHull(PZBuffer<PZVector2d>& hull, PZBuffer<PZVector2d>& points);

}  // namespace Kestrava::Quillora::SDK::Interface::SpatialFilterGeometryUtility

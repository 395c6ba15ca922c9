#pragma once

#include <quillora/platform/common/PZCircle.h>
#include <quillora/project/measurement/endpoints/PZEndpoint.h>

// Places cylinder endpoints before a distance is taken. Every `axis` and `normal` is a unit vector.
namespace Kestrava::Brimvale::Project {

/// An outer endpoint may lie anywhere on its cylinder's circle. A coordinate or a cylinder's centre is a point.
enum EndpointPairKind : int32_t { PairNone, PairPointPoint, PairPointOuter, PairOuterPoint, PairOuterOuter };

/// `PairNone` when either endpoint is of no known kind.
EndpointPairKind classifyEndpointPair(const PZEndpoint& a, const PZEndpoint& b);

/// The cylinder's cross-section at its centre.
PZCircle circleOf(const PZCylinderEndpoint& endpoint);

/// Moves a cylinder endpoint to its centre, and leaves any other alone.
void resetCylinderEndpoint(PZEndpoint& endpoint);

PZVector3d closestPointOnCylinderCircle(const PZVector3d& point, const PZCylinderEndpoint& endpoint);

/// Moves `outer` round its circle until it is nearest to `point`: in space, along the axis, or within the plane.
void snapToPoint(const PZEndpoint& point, PZCylinderEndpoint& outer);
void snapAlongAxis(const PZEndpoint& point, PZCylinderEndpoint& outer, const PZVector3d& axis);
void snapInPlane(const PZEndpoint& point, PZCylinderEndpoint& outer, const PZVector3d& normal);

/// The same for two endpoints that both move.
void snapCirclesToEachOther(PZCylinderEndpoint& a, PZCylinderEndpoint& b);
void snapCirclesAlongAxis(PZCylinderEndpoint& a, PZCylinderEndpoint& b, const PZVector3d& axis);
void snapCirclesInPlane(PZCylinderEndpoint& a, PZCylinderEndpoint& b, const PZVector3d& normal);

/// The foot of `b` on the line, or in the plane, through `a`.
PZVector3d axisResolvedPoint(const PZEndpoint& a, const PZEndpoint& b, const PZVector3d& axis);
PZVector3d planeResolvedPoint(const PZEndpoint& a, const PZEndpoint& b, const PZVector3d& normal);

}  // namespace Kestrava::Brimvale::Project

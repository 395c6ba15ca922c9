/*
 * Places two endpoints and measures between them in one of several ways. Each resolver hands its
 * pair of snapping functions to `place`, which picks one by the kinds of the endpoints. The snap
 * resolvers then keep a resolved point, and their distance runs from the first endpoint to it, so
 * resolve before measuring.
 */
#include <quillora/project/measurement/endpoints/EndpointGeometry.h>
#include <quillora/project/measurement/endpoints/EndpointResolver.h>

namespace Kestrava::Brimvale::Project {
namespace {

/// Centres every cylinder endpoint, then has the outer ones placed. False for endpoints of no known kind.
bool place(PZEndpoint& a, PZEndpoint& b, auto snapOne, auto snapBoth, const auto&... direction) {
  // The cast holds because it is used only on endpoints classified as outer, which are cylinder
  // endpoints.
  const auto outer = [](PZEndpoint & endpoint) -> auto& { return static_cast<PZCylinderEndpoint&>(endpoint); };
  // Centring comes first because snapping reads the other endpoint's position as its target.
  resetCylinderEndpoint(a);
  resetCylinderEndpoint(b);
  const EndpointPairKind kind = classifyEndpointPair(a, b);
  if (kind == PairPointOuter) snapOne(a, outer(b), direction...);
  if (kind == PairOuterPoint) snapOne(b, outer(a), direction...);
  if (kind == PairOuterOuter) snapBoth(outer(a), outer(b), direction...);
  return kind != PairNone;
}

}  // namespace

void EndpointSimpleResolver::resolve(PZEndpoint& a, PZEndpoint& b) { place(a, b, snapToPoint, snapCirclesToEachOther); }

double EndpointSimpleResolver::distance(const PZEndpoint& a, const PZEndpoint& b) const {
  return (a.getPosition() - b.getPosition()).length();
}

double EndpointSnapResolver::distance(const PZEndpoint& a, const PZEndpoint&) const {
  return (a.getPosition() - resolvedPoint_).length();
}

void EndpointSnapResolver::resolveAlongAxis(PZEndpoint& a, PZEndpoint& b) {
  if (place(a, b, snapAlongAxis, snapCirclesAlongAxis, direction_))
    resolvedPoint_ = axisResolvedPoint(a, b, direction_);
}

void EndpointSnapResolver::resolveInPlane(PZEndpoint& a, PZEndpoint& b) {
  if (place(a, b, snapInPlane, snapCirclesInPlane, direction_)) resolvedPoint_ = planeResolvedPoint(a, b, direction_);
}

void EndpointAutoResolver::resolve(PZEndpoint& a, PZEndpoint& b) {
  resolveInPlane(a, b);
  const double inPlane = distance(a, b);
  resolveAlongAxis(a, b);
  // The axis pass has overwritten the positions and the resolved point, so a longer in-plane
  // result must be made again: 4 against 3 reruns it, while 3 against 4 or a tie keeps the axis.
  if (inPlane > distance(a, b)) resolveInPlane(a, b);
}

}  // namespace Kestrava::Brimvale::Project

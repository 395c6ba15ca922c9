// How a world query fits planes.

#include <quillora/platform/features/PlaneFitting.h>
#include <quillora/sdk/query/PZWorldQuery.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

using Positions = std::span<const PZVector3d>;

/// Where a host wants a plane. It is left alone unless there is one.
struct PlaneOutput {
  template <class Find>
  bool fillFrom(const IPZPointDataBuffer* buffer, Find find) const {
    return buffer && point && normal && guarded("fitting a plane", false, [&] {
             const Positions positions(buffer->GetPositions(), buffer->GetPointCount());
             const std::optional<FittedPlane> plane = find(positions);
             if (!plane) return false;

             inliers.Resize(static_cast<unsigned int>(plane->inliers.size()));
             std::ranges::transform(plane->inliers, inliers.begin(), [&](uint32_t index) { return positions[index]; });
             std::copy_n(plane->point.data(), 3, point);
             std::copy_n(plane->normal.data(), 3, normal);
             return true;
           });
  }

  double* point;
  double* normal;
  PZBuffer<PZVector3d>& inliers;
};

}  // namespace

bool PZWorldQuery::FitPlane(IPZPointDataBuffer* points, double* point, double* normal, PZBuffer<PZVector3d>& inliers,
                            double tolerance, double angle) {
  return state_ && PlaneOutput{point, normal, inliers}.fillFrom(points, [&](Positions positions) {
    const std::optional<FittedPlane> plane = fitPlane(positions, angle);
    return plane && verifyPlanarity(positions, *plane, tolerance) ? plane : std::nullopt;
  });
}

bool PZWorldQuery::PropagatePlane(IPZPointDataBuffer* points, const PZVector3d* seed, double* point, double* normal,
                                  PZBuffer<PZVector3d>& inliers, double angle) {
  return state_ && seed && PlaneOutput{point, normal, inliers}.fillFrom(points, [&](Positions positions) {
    return propagatePlane(positions, *seed, angle);
  });
}

bool PZWorldQuery::FitOrPropagatePlane(IPZPointDataBuffer* points, const PZVector3d* seed, double* point,
                                       double* normal, PZBuffer<PZVector3d>& inliers, double tolerance, double angle) {
  // Points that have a plane, but not most of them on it, may well have another one at the seed. Points that have none
  // at all give no plane, and without a seed only the fit is tried.
  return state_ && PlaneOutput{point, normal, inliers}.fillFrom(points, [&](Positions positions) {
    std::optional<FittedPlane> plane = fitPlane(positions, angle);
    if (plane && !verifyPlanarity(positions, *plane, tolerance)) {
      plane = seed ? propagatePlane(positions, *seed, angle) : std::nullopt;
    }
    return plane;
  });
}

bool PZWorldQuery::FitPlaneInSegment(const wchar_t* scanId, int segment, const PZVector3d* seed, double* point,
                                     double* normal, PZBuffer<PZVector3d>& inliers, unsigned int maxPoints,
                                     double tolerance, double angle) {
  IPZPointDataBuffer* points = nullptr;
  if (!GetPointsInSegment(scanId, segment, points, saturated<int>(maxPoints), 0)) return false;
  const bool isFound = FitOrPropagatePlane(points, seed, point, normal, inliers, tolerance, angle);
  points->Release();
  return isFound;
}

}  // namespace Kestrava::Quillora::SDK::Interface

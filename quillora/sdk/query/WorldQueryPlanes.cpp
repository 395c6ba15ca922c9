// How a world query fits planes.

#include <quillora/platform/features/PlaneFitting.h>
#include <quillora/platform/features/Spread.h>
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/sdk/query/PZWorldQuery.h>

#include <charconv>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

using Positions = std::span<const PZVector3d>;

/// Where a host wants a plane. It is left alone unless there is one.
struct PlaneOutput {
  /// `find` gives the plane, or says why there is none. Returns that cause, or nothing when the plane is filled in.
  template <class Find>
  std::string fillFrom(const IPZPointDataBuffer* buffer, Find find) const {
    if (!buffer) return "no points are given";
    if (!point || !normal) return "no place is given for the plane";
    const Positions positions(buffer->GetPositions(), buffer->GetPointCount());
    std::string cause;
    const std::optional<FittedPlane> plane = find(positions, cause);
    if (!plane) return cause;

    inliers.Resize(static_cast<unsigned int>(plane->inliers.size()));
    std::ranges::transform(plane->inliers, inliers.begin(), [&](uint32_t index) { return positions[index]; });
    std::copy_n(plane->point.data(), 3, point);
    std::copy_n(plane->normal.data(), 3, normal);
    return {};
  }

  double* point;
  double* normal;
  PZBuffer<PZVector3d>& inliers;
};

std::string countOf(Positions positions) { return std::to_string(positions.size()) + " points"; }

std::string metres(double length) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, length, std::chars_format::fixed, 3).ptr;
  return std::string(text, end) + " m";
}

/// How points that hold no plane lie: along a line, or through a volume.
std::string shapeOf(Positions positions) {
  Brimvale::DataFit::Moments moments;
  for (const PZVector3d& position : positions) {
    if (Brimvale::DataFit::isUsable(position)) moments.add(position);
  }
  const Brimvale::DataFit::Spread spread = moments.getSpread();
  const auto& [thinnest, middle, widest] = spread.deviations;
  if (middle < widest / 4) {
    return "they lie along a line: their standard deviation is " + metres(widest) + " along it and " + metres(middle) +
           " across";
  }
  return "they fill a volume: their standard deviation is " + metres(thinnest) + " even in their thinnest direction";
}

/// The plane that most points lie on within `tolerance`, else the plane at `seed` when one is given and the points do
/// have a plane.
std::string find(const PlaneOutput& output, const IPZPointDataBuffer* points, const PZVector3d* seed, double tolerance,
                 double angle) {
  return output.fillFrom(points, [&](Positions positions, std::string& cause) {
    constexpr size_t FewestPoints = 3;
    std::optional<FittedPlane> plane = fitPlane(positions, angle);
    if (positions.empty()) {
      cause = "no points are given";
    } else if (positions.size() < FewestPoints) {
      cause = countOf(positions) + " are too few for a plane, which needs " + std::to_string(FewestPoints);
    } else if (!plane) {
      cause = "no plane holds a quarter of the " + countOf(positions) + ": " + shapeOf(positions);
    } else if (!verifyPlanarity(positions, *plane, tolerance)) {
      cause = "fewer than half of the " + countOf(positions) + " lie within " +
              PZStringUtils::wstring2String(PZStringUtils::fromDouble(tolerance)) + " m of the plane that most lie on";
      plane = seed ? propagatePlane(positions, *seed, angle) : std::nullopt;
      cause += seed ? ", and the points around the seed form none" : "; a larger tolerance or a seed may find one";
    }
    return plane;
  });
}

std::string propagate(const PlaneOutput& output, const IPZPointDataBuffer* points, const PZVector3d* seed,
                      double angle) {
  if (!seed) return "no seed is given";
  return output.fillFrom(points, [&](Positions positions, std::string& cause) {
    std::optional<FittedPlane> plane = propagatePlane(positions, *seed, angle);
    if (!plane) cause = "the points around the seed, of " + countOf(positions) + ", form no plane";
    return plane;
  });
}

/// Tells whether `attempt` found a plane; when it did not, the log says why in one line.
template <class Attempt>
bool isFound(const std::wstring& file, std::string_view operation, Attempt attempt) noexcept {
  return guarded(operation, false, [&] {
    const std::string named = std::string(operation) + " in " + PZStringUtils::wstring2String(file);
    std::string cause;
    if (!guarded(named, [&] { cause = attempt(); })) return false;
    if (!cause.empty()) logFailure(named, cause);
    return cause.empty();
  });
}

}  // namespace

bool PZWorldQuery::FitPlane(IPZPointDataBuffer* points, double* point, double* normal, PZBuffer<PZVector3d>& inliers,
                            double tolerance, double angle) {
  return state_ && isFound(getPath(), "fitting a plane", [&] {
           return find({point, normal, inliers}, points, nullptr, tolerance, angle);
         });
}

bool PZWorldQuery::PropagatePlane(IPZPointDataBuffer* points, const PZVector3d* seed, double* point, double* normal,
                                  PZBuffer<PZVector3d>& inliers, double angle) {
  return state_ && isFound(getPath(), "growing a plane", [&] {
           return propagate({point, normal, inliers}, points, seed, angle);
         });
}

bool PZWorldQuery::FitOrPropagatePlane(IPZPointDataBuffer* points, const PZVector3d* seed, double* point,
                                       double* normal, PZBuffer<PZVector3d>& inliers, double tolerance, double angle) {
  // Points that have a plane, but not most of them on it, may well have another one at the seed. Points that have none
  // at all give no plane, and without a seed only the fit is tried.
  return state_ && isFound(getPath(), "fitting a plane", [&] {
           return find({point, normal, inliers}, points, seed, tolerance, angle);
         });
}

bool PZWorldQuery::FitPlaneInSegment(const wchar_t* scanId, int segment, const PZVector3d* seed, double* point,
                                     double* normal, PZBuffer<PZVector3d>& inliers, unsigned int maxPoints,
                                     double tolerance, double angle) {
  if (segment < 0) {
    return state_ && isFound(getPath(), "fitting a plane in a segment", [&] {
             return "the segment " + std::to_string(segment) + " is none: segments count from 0";
           });
  }
  // The request says why it fails.
  IPZPointDataBuffer* points = nullptr;
  if (!GetPointsInSegment(scanId, segment, points, saturated<int>(maxPoints), 0)) return false;
  if (points->GetPointCount() == 0) {
    points->Release();
    return isFound(getPath(), "fitting a plane in a segment", [&] {
      return "the segment " + std::to_string(segment) + " of the scan " + excerpt(std::wstring_view(scanId)) +
             " holds no point";
    });
  }
  const bool found = FitOrPropagatePlane(points, seed, point, normal, inliers, tolerance, angle);
  points->Release();
  return found;
}

}  // namespace Kestrava::Quillora::SDK::Interface

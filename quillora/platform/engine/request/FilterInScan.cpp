#include <quillora/platform/engine/request/FilterInScan.h>

#include <limits>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

/// Decoding a position, moving a filter and evaluating either each round to a few units of the last place of the
/// largest coordinate involved; this is ample for all of them together.
constexpr double Slack = 1024 * std::numeric_limits<double>::epsilon();

double largestCoordinate(const PZVector3d& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

}  // namespace

FilterInScan::FilterInScan(const APZSpatialFilter* hostFilter, const PZTransform& transform, const PZBox& scanBox)
    : inScan_(transformed(hostFilter, transform.getInverse())) {
  if (!inScan_) return;
  inHost_ = transformed(hostFilter, PZTransform());

  const PZRotationMatrix& rotation = transform.getRotation();
  const double reachInScan =
      scanBox.isEmpty() ? 0 : std::max(largestCoordinate(scanBox.getMin()), largestCoordinate(scanBox.getMax()));
  const double reachInHost =
      largestCoordinate(transform.getTranslation()) + 2 * rotation.largestStretch() * reachInScan;
  const std::optional<PZRotationMatrix> inverse = rotation.inverse();
  const double shrink = inverse ? inverse->largestStretch() : 1;
  margin_ = Slack * (1 + reachInScan + reachInHost * shrink);
}

APZSpatialFilter::FilterResult FilterInScan::checkVoxel(const PZBox& box) const {
  if (!inScan_) return APZSpatialFilter::Inside;
  const PZVector3d widening(margin_, margin_, margin_);
  const PZVector3d min = box.getMin() - widening, max = box.getMax() + widening;
  return inScan_->checkVoxel(min.data(), max.data());
}

}  // namespace Kestrava::Quillora::SDK::Engine

/*
 * Stores any fit metric as a cylinder's, taking what its actual class offers.
 */
#include <quillora/project/measurement/endpoints/DesktopCylinderEndpoint.h>

namespace Kestrava::Brimvale::Annotation {

using namespace DataFit;

void DesktopCylinderEndpoint::setQualityMetric(const PZQualityMetric& metric) {
  // Starts from defaults, so no old inliers or coverage survive, and `metric` may even be the
  // stored one.
  PZCylinderQualityMetric copy;
  static_cast<PZQualityMetric&>(copy) = metric;
  if (const auto* inliner = dynamic_cast<const PZInlinerQualityMetric*>(&metric)) copy.inliers = inliner->inliers;
  if (const auto* cylinder = dynamic_cast<const PZCylinderQualityMetric*>(&metric)) copy.coverage = cylinder->coverage;
  qualityMetric_ = std::move(copy);
}

}  // namespace Kestrava::Brimvale::Annotation

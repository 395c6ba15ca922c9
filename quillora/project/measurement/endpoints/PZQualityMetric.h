/*
 * Describes a fit in three levels, each adding to the one before: deviations, then the points
 * used, then the coverage.
 */
#pragma once

#include <quillora/platform/common/PZCovariance3D.h>
#include <quillora/platform/common/PZVector.h>

#include <vector>

namespace Kestrava::Brimvale::DataFit {

/// How well a fitted shape matches its points.
struct PZQualityMetric {
  // Being virtual, it also lets `setQualityMetric` find the actual level with `dynamic_cast`.
  virtual ~PZQualityMetric() = default;

  double meanDistanceDeviation = 0;
  double standardDistanceDeviation = 0;
  double meanAngleDeviation = 0;
  double standardAngleDeviation = 0;
  PZCovariance3D covariance;
};

struct PZInlinerQualityMetric : PZQualityMetric {
  std::vector<PZVector3d> inliers;  ///< Never saved.
};

struct PZCylinderQualityMetric : PZInlinerQualityMetric {
  double coverage = 0;
};

}  // namespace Kestrava::Brimvale::DataFit

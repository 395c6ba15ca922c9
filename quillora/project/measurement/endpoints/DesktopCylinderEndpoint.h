#pragma once

#include <quillora/platform/common/PZUUID.h>
#include <quillora/project/measurement/endpoints/PZEndpoint.h>
#include <quillora/project/measurement/endpoints/PZQualityMetric.h>

namespace Kestrava::Brimvale::Annotation {

/// Something fitted to points, which knows how good the fit was.
class InlinerQualityProvider {
 public:
  virtual const DataFit::PZQualityMetric& getQualityMetric() const = 0;

  /// What the class of `metric` lacks, such as the coverage, becomes zero or empty.
  virtual void setQualityMetric(const DataFit::PZQualityMetric& metric) = 0;

  /// Names a stored picture of the fit; nil when there is none.
  virtual const PZUUID& getQualityPreviewId() const = 0;
  virtual void setQualityPreviewId(const PZUUID& id) = 0;

  virtual void clearInliers() = 0;

 protected:
  ~InlinerQualityProvider() = default;
};

/// A cylinder endpoint as a project file holds it, with the quality of its fit.
class DesktopCylinderEndpoint final : public PZCylinderEndpoint, public InlinerQualityProvider {
 public:
  DesktopCylinderEndpoint(const PZCylinder& cylinder, CylinderSnapMode snapMode, const PZVector3d& position,
                          const DataFit::PZCylinderQualityMetric& metric, const PZUUID& previewId)
      : PZCylinderEndpoint(cylinder, snapMode, position), qualityMetric_(metric), qualityPreviewId_(previewId) {}

  std::unique_ptr<PZEndpoint> clone() const override { return std::make_unique<DesktopCylinderEndpoint>(*this); }

  const DataFit::PZCylinderQualityMetric& getQualityMetric() const override { return qualityMetric_; }
  void setQualityMetric(const DataFit::PZQualityMetric& metric) override;
  const PZUUID& getQualityPreviewId() const override { return qualityPreviewId_; }
  void setQualityPreviewId(const PZUUID& id) override { qualityPreviewId_ = id; }
  void clearInliers() override { qualityMetric_.inliers.clear(); }

 private:
  DataFit::PZCylinderQualityMetric qualityMetric_;
  PZUUID qualityPreviewId_;
};

}  // namespace Kestrava::Brimvale::Annotation

#pragma once

#include <quillora/project/measurement/qoMeasurement.h>

namespace Kestrava::Brimvale::Project {

/// A pin on one endpoint. On a cylinder it gives the diameter.
class SinglePointMeasurement final : public qoMeasurement {
 public:
  explicit SinglePointMeasurement(const PZProjectData* project);

  void loadFromRecord(const SinglePointRecord& record);

  std::wstring getNodeClassName() const override { return L"SinglePointMeasurement"; }
  AnnotationType getType() const override { return AnnotationTypeSinglePoint; }
  int draw(const qoCamera* camera, qoHardwareRenderer* renderer, int drawMode) override;
  std::unique_ptr<qoMeasurement> clone() const override;
  void updateBoundingBox() override;
  bool isInView(const qoCamera* camera) const override { return isEndpointInView(camera, endpoint_.get()); }
  void saveTo(CpzpMeasurements& measurements) const override;
  std::wstring getValueText() const override;
  std::vector<PZUUID> getQualityPreviewIds() const override;

  /// Unlike the other kinds, it becomes hovered when it is hit.
  bool hitTest(float x, float y, const qoCamera* camera) override;

  /// The endpoint as it is stored; zero without one.
  PZVector3d getAnchorPosition() const override { return endpoint_ ? endpoint_->getPosition() : PZVector3d(); }

 private:
  Handles getHandles() const override;

  /// Nothing unless the endpoint is on a cylinder.
  std::optional<double> getRadius() const;

  std::shared_ptr<PZEndpoint> endpoint_;
};

}  // namespace Kestrava::Brimvale::Project

#pragma once

#include <quillora/project/measurement/qoMeasurement.h>

namespace Kestrava::Brimvale::Project {

/// The angle at the second of three picks.
class AngleMeasurement final : public qoMeasurement {
 public:
  explicit AngleMeasurement(const PZProjectData* project);

  void loadFromRecord(const AngleRecord& record);

  std::wstring getNodeClassName() const override { return L"AngleMeasurement"; }
  AnnotationType getType() const override { return AnnotationTypeAngle; }
  int draw(const qoCamera* camera, qoHardwareRenderer* renderer, int drawMode) override;
  std::unique_ptr<qoMeasurement> clone() const override;
  void updateBoundingBox() override;
  bool isInView(const qoCamera* camera) const override { return arePointsInView(camera, {pick1_, pick2_, pick3_}); }
  void saveTo(CpzpMeasurements& measurements) const override;
  std::wstring getValueText() const override;

  /// Looks through the project's active camera, not the one given.
  bool hitTest(float x, float y, const qoCamera*) override;

  /// The mean of the picks, in the current coordinate system.
  PZVector3d getAnchorPosition() const override { return centroid_; }

 private:
  Handles getHandles() const override { return {pick1_, pick2_, pick3_}; }

  PZVector3d pick1_;
  PZVector3d pick2_;
  PZVector3d pick3_;
  double angle_ = 0;
  PZVector3d centroid_;
};

}  // namespace Kestrava::Brimvale::Project

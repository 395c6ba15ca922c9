#pragma once

#include <quillora/project/measurement/endpoints/AdvancedMeasurementResolver.h>
#include <quillora/project/measurement/qoMeasurement.h>

namespace Kestrava::Brimvale::Project {

/// The angle between two picked faces, and the distance between the picks.
class AdvancedMeasurement final : public qoMeasurement {
 public:
  explicit AdvancedMeasurement(const PZProjectData* project);

  void loadFromRecord(const AdvancedRecord& record);

  std::wstring getNodeClassName() const override { return L"AdvancedMeasurement"; }
  AnnotationType getType() const override { return AnnotationTypeAngle; }

  /// With show style 0 it draws nothing, and puts the distance into its title. What is in view, and what is hit, is
  /// decided by the project's active camera, not the one given.
  int draw(const qoCamera* camera, qoHardwareRenderer* renderer, int drawMode) override;
  bool hitTest(float x, float y, const qoCamera*) override;

  std::unique_ptr<qoMeasurement> clone() const override;
  void updateBoundingBox() override;
  bool isInView(const qoCamera* camera) const override;
  void saveTo(CpzpMeasurements& measurements) const override;

  /// The angle, whatever the show style.
  std::wstring getValueText() const override;

  /// Where the faces meet, in the current coordinate system.
  PZVector3d getAnchorPosition() const override { return toCurrentCoordinateSystem(points_.vertex); }

 private:
  Handles getHandles() const override { return {first_.point, second_.point}; }
  bool updateDistanceText();
  bool drawFaceAngleFigure(const qoCamera* camera, qoHardwareRenderer* renderer);

  AdvancedMeasurementResolver::Face first_;
  AdvancedMeasurementResolver::Face second_;
  AdvancedMeasurementPoints points_;
  int32_t showStyle_ = 0;
};

}  // namespace Kestrava::Brimvale::Project

#pragma once

#include <quillora/project/measurement/qoMeasurement.h>
#include <quillora/project/overlay/MeasurementResolverRenderer.h>

namespace Kestrava::Brimvale::Project {

class CpzpOrthoSnap;

/// The distance between two endpoints: straight, or along an axis or within a plane of a snap frame.
class qoDistanceMeasurement final : public qoMeasurement {
 public:
  explicit qoDistanceMeasurement(const PZProjectData* project);

  /// Takes the record's picks and its snap coordinate as they are, without resolving them again.
  void loadFromRecord(const DistanceRecord& record);

  std::wstring getNodeClassName() const override { return L"qoDistanceMeasurement"; }
  AnnotationType getType() const override { return AnnotationTypeDistance; }
  int draw(const qoCamera* camera, qoHardwareRenderer* renderer, int drawMode) override;
  std::unique_ptr<qoMeasurement> clone() const override;
  void updateBoundingBox() override;
  bool isInView(const qoCamera* camera) const override;
  void saveTo(CpzpMeasurements& measurements) const override;
  std::wstring getValueText() const override;
  std::vector<PZUUID> getQualityPreviewIds() const override;
  bool hitTest(float x, float y, const qoCamera* camera) override;

  /// The midpoint, in the current coordinate system.
  PZVector3d getAnchorPosition() const override { return midpoint_; }

  /// Either may be null.
  const std::shared_ptr<PZEndpoint>& getFirstEndpoint() const { return firstEndpoint_; }
  const std::shared_ptr<PZEndpoint>& getSecondEndpoint() const { return secondEndpoint_; }
  bool hasBothEndpoints() const { return firstEndpoint_ && secondEndpoint_; }

  /// Metres, as of the last `updateBoundingBox`.
  double getDistance() const { return distance_; }

  MeasurementResolverRenderer& getResolverRenderer() { return *resolverRenderer_; }

 private:
  Handles getHandles() const override;

  /// Copies the frame, which may be null, and makes the renderer for it. An unknown mode or axis leaves the present
  /// one.
  void setSnap(const SnapFrame* frame, ResolutionMode mode, SnapAxis direction, const PZVector3d& resolvedPoint);

  /// Zero for a straight distance.
  PZVector3d getResolvedPoint() const;

  void writeOrthoSnap(CpzpOrthoSnap& element) const;

  std::shared_ptr<PZEndpoint> firstEndpoint_;
  std::shared_ptr<PZEndpoint> secondEndpoint_;
  PZVector3d midpoint_;
  double distance_ = 0;
  std::unique_ptr<SnapFrame> snapFrame_;
  ResolutionMode resolutionMode_ = ResolveAuto;
  SnapAxis snapDirection_ = SnapAxisZ;

  /// Refers to the frame, and so comes after it.
  std::unique_ptr<MeasurementResolverRenderer> resolverRenderer_ =
      std::make_unique<MeasurementSimpleResolverRenderer>();
};

}  // namespace Kestrava::Brimvale::Project

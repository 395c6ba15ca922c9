/*
 * Builds the endpoints, quality metrics and snap settings of measurements from their file
 * elements. createEndpoint chooses between a cylinder endpoint and a plain coordinate one, and the
 * cylinder branch reads its fit quality through readQualityMetric. readOrthoSnap fills the snap
 * part of a distance record and gets its frame from createSnapFrame. File codes are matched
 * through elementCode, since they differ from the values of the enumerators.
 */
#include <quillora/project/measurement/endpoints/DesktopCylinderEndpoint.h>
#include <quillora/projectfile/loading/ElementValues.h>
#include <quillora/projectfile/loading/TransformElements.h>
#include <quillora/projectfile/loading/measurements/EndpointCodes.h>
#include <quillora/projectfile/loading/measurements/EndpointReaders.h>

namespace Kestrava::Brimvale::Project {
namespace {

// The element must have a cylinder, which is dereferenced unchecked; createEndpoint tests for it
// before the call.
std::unique_ptr<PZEndpoint> createCylinderEndpoint(const CpzpCylinderEndPoint& element, const PZVector3d& position) {
  const CpzpCylinder& cylinder = *element.GetCylinder();
  const PZLine3d axis({cylinder.GetCenterX(), cylinder.GetCenterY(), cylinder.GetCenterZ()},
                      {cylinder.GetAxisX(), cylinder.GetAxisY(), cylinder.GetAxisZ()});
  // Any code other than that of the outer mode, an unknown one included, ends up as the center
  // mode.
  const bool outer = element.GetCylinderSnapMode() == elementCode(CylinderSnapOuter);

  PZCylinderQualityMetric metric;
  if (const CpzpFEQualityMetric* quality = cylinder.GetFEQualityMetric()) {
    // This fills the part shared by all quality metrics; coverage belongs to the cylinder metric
    // and is set separately. Without a quality element the metric keeps its defaults.
    readQualityMetric(*quality, metric);
    metric.coverage = quality->GetCoverage();
  }
  return std::make_unique<DesktopCylinderEndpoint>(PZCylinder(axis, cylinder.GetRadius()),
                                                   outer ? CylinderSnapOuter : CylinderSnapCenter, position, metric,
                                                   PZUUID::CreateFromLegacyString(element.GetQualityPreviewUUID()));
}

}  // namespace

std::unique_ptr<PZEndpoint> createEndpoint(const CpzpSnappedPick& pick) {
  const CpzpPosition* position = pick.GetPosition();
  if (position && position->GetEndPointType() == CylinderEndPointType) {
    const CpzpCylinderEndPoint* element = position->GetCylinderEndPoint();
    if (element && element->GetCylinder()) return createCylinderEndpoint(*element, vectorOf(pick));
  }
  // Also reached when the type code says cylinder but the element or its cylinder is absent, so
  // the pick still yields an endpoint and the result is not null.
  return std::make_unique<PZCoordinateEndpoint>(vectorOf(pick));
}

void readQualityMetric(const CpzpFEQualityMetric& element, PZQualityMetric& metric) {
  metric.meanDistanceDeviation = element.GetMeanDistanceDeviation();
  metric.standardDistanceDeviation = element.GetStandardDistanceDeviation();
  metric.meanAngleDeviation = element.GetMeanAngleDeviation();
  metric.standardAngleDeviation = element.GetStandardAngleDeviation();
  // The four deviations are already set here, so an element without a rotation loses just its
  // covariance.
  if (!element.GetRotation()) return;
  PZRotationMatrix covariance;
  rotationFromElement(element.GetRotation(), covariance);
  metric.covariance.fromCovarianceMatrix(covariance.toRowMajor());
}

std::unique_ptr<SnapFrame> createSnapFrame(const CpzpSnapFrame* element, const PZEngineState* owner) {
  if (!element) return nullptr;
  // The global frame is tested first and wins if an element holds both kinds.
  if (element->GetSnapFrameGlobal()) return std::make_unique<SnapFrameGlobal>(owner);
  if (!element->GetSnapFrameFixed()) return nullptr;
  PZRotationMatrix rotation;
  rotationFromElement(element->GetSnapFrameFixed()->GetRotation(), rotation);
  return std::make_unique<SnapFrameFixed>(rotation);
}

void readOrthoSnap(const CpzpOrthoSnap& element, DistanceRecord& record, const PZEngineState* owner) {
  record.snapFrame = createSnapFrame(element.GetSnapFrame(), owner);
  // Comparing with the code of each known axis, instead of casting the number back, keeps a value
  // that names no axis out of the record.
  for (const SnapAxis axis : {SnapAxisX, SnapAxisY, SnapAxisZ}) {
    if (element.GetDirection() == elementCode(axis)) record.snapDirection = axis;
  }
  for (const ResolutionMode mode : {ResolveAuto, ResolveAlongAxis, ResolveInPlane}) {
    // ResolveAuto is stored as 3 and the other modes as their own value, so a plain cast would
    // misread the automatic mode.
    if (element.GetResolutionMode() == elementCode(mode)) record.resolutionMode = mode;
  }
  if (const CpzpSnapCoordinate* coordinate = element.GetSnapCoordinate()) {
    record.snapCoordinate = vectorOf(*coordinate);
  } else if (record.secondEndpoint) {
    record.snapCoordinate = record.secondEndpoint->getPosition();
  }
}

}  // namespace Kestrava::Brimvale::Project

/*
 * Writes measurements into the elements of a project file. Small writers each fill one piece, such
 * as a point, a colour or a list of ids, and the larger ones are put together from them. The
 * `saveTo` of a measurement adds an element and fills in what is particular to its kind, then
 * calls `writeCommonFields` for the part that the kinds share.
 */
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/project/measurement/MeasurementWriting.h>
#include <quillora/project/measurement/endpoints/DesktopCylinderEndpoint.h>
#include <quillora/project/measurement/qoMeasurement.h>
#include <quillora/projectfile/loading/TransformElements.h>
#include <quillora/projectfile/loading/measurements/EndpointCodes.h>

namespace Kestrava::Brimvale::Project {
namespace {

/// An endpoint's cylinder has no ends, but its element must have a length.
constexpr double NominalCylinderLength = 1e-5;

std::wstring plainText(const PZUUID& id) { return PZStringUtils::string2WString(id.getString()); }

// Alpha is not written: a colour of (0, 0, 0, 0.75) is stored as three zeros.
void writeColor(CpzpRgb& element, const PZVector4f& color) {
  element.SetR(color.x);
  element.SetG(color.y);
  element.SetB(color.z);
}

void writeIds(auto& list, const std::vector<PZUUID>& ids) {
  for (const PZUUID& id : ids) list.AddGUID()->SetValue(plainText(id));
}

void writeAnnotationInfo(CpzpAnnotationInfo& element, const AnnotationInfo& info) {
  element.SetID(plainText(info.id));
  element.SetTitle(info.title);
  element.SetDescription(info.description);
  element.SetSourceX(info.sourcePoint.x);
  element.SetSourceY(info.sourcePoint.y);
  element.SetSourceZ(info.sourcePoint.z);
  // Both list elements are created even when there are no ids, and then stay empty.
  writeIds(*element.CreateAnnotationAttachments(), info.attachmentIds);
  writeIds(*element.CreateAnnotationTags(), info.tagIds);
}

void writeQualityMetric(CpzpFEQualityMetric& element, const PZCylinderQualityMetric& metric) {
  element.SetCoverage(metric.coverage);
  element.SetMeanDistanceDeviation(metric.meanDistanceDeviation);
  element.SetStandardDistanceDeviation(metric.standardDistanceDeviation);
  element.SetMeanAngleDeviation(metric.meanAngleDeviation);
  element.SetStandardAngleDeviation(metric.standardAngleDeviation);
  // The nine covariance entries travel in an element made for a rotation. Offsets 0, 3 and 6 start
  // its three vectors, so entry 5, for example, becomes the z of the second one. A reader has to
  // take them back in the same order.
  const PZCovariance3D::Matrix& entries = metric.covariance.toCovarianceMatrix();
  rotationToElement({PZVector3d(&entries[0]), PZVector3d(&entries[3]), PZVector3d(&entries[6])},
                    element.CreateRotation());
}

void writeCylinderEndpoint(CpzpCylinderEndPoint& element, const DesktopCylinderEndpoint& endpoint) {
  element.SetCylinderSnapMode(elementCode(endpoint.getSnapMode()));
  element.SetQualityPreviewUUID(PZStringUtils::string2WString(endpoint.getQualityPreviewId().print()));

  const PZLine3d& axis = endpoint.getCylinder().getAxis();
  CpzpCylinder& cylinder = *element.CreateCylinder();
  cylinder.SetRadius(endpoint.getCylinder().getRadius());
  cylinder.SetLength(NominalCylinderLength);
  // The axis is a line without ends, so the point that it happens to hold serves as the centre.
  cylinder.SetCenterX(axis.getPointOnLine().x);
  cylinder.SetCenterY(axis.getPointOnLine().y);
  cylinder.SetCenterZ(axis.getPointOnLine().z);
  cylinder.SetAxisX(axis.getDirection().x);
  cylinder.SetAxisY(axis.getDirection().y);
  cylinder.SetAxisZ(axis.getDirection().z);
  writeQualityMetric(*cylinder.CreateFEQualityMetric(), endpoint.getQualityMetric());
}

}  // namespace

void writePoint(CpzpXyz& element, const PZVector3d& point) {
  element.SetX(point.x);
  element.SetY(point.y);
  element.SetZ(point.z);
}

// The position goes in twice, on the pick itself and in its position child, and the two must
// agree. An endpoint on a cylinder also gets a type and the cylinder's data; for any other kind
// the type is left unset and the coordinates are all that is written.
void writePickEndpoint(CpzpSnappedPick& pick, const PZEndpoint& endpoint) {
  writePoint(pick, endpoint.getPosition());
  CpzpPosition& position = *pick.CreatePosition();
  writePoint(position, endpoint.getPosition());
  if (const auto* onCylinder = dynamic_cast<const DesktopCylinderEndpoint*>(&endpoint)) {
    position.SetEndPointType(CylinderEndPointType);
    writeCylinderEndpoint(*position.CreateCylinderEndPoint(), *onCylinder);
  }
}

void writeSnapFrame(CpzpSnapFrame& element, const SnapFrame& frame) {
  // For a global frame the presence of the element says everything, while a fixed one needs its
  // rotation as well.
  if (dynamic_cast<const SnapFrameGlobal*>(&frame)) element.CreateSnapFrameGlobal();
  if (dynamic_cast<const SnapFrameFixed*>(&frame))
    rotationToElement(frame.getRotation(), element.CreateSnapFrameFixed()->CreateRotation());
}

// Takes the base element, so that a measurement of any kind can pass its own. The values are those
// of the moment, including a title that drawing may have changed.
void qoMeasurement::writeCommonFields(CpzpMeasurement& element) const {
  element.CreateVisible()->SetValue(isVisible());
  element.CreateNodeName()->SetValue(getNodeName());
  element.CreatePrecision()->SetValue(precision_);
  element.CreateUnits()->SetValue(unitType_);
  element.CreatePath()->SetValue(path_);
  element.CreateMeasurementSource()->SetValue(measurementSource_);
  element.CreateHasConverted()->SetValue(hasConverted_);
  // The id is written in two forms: as a legacy string here, and as a plain one inside the
  // annotation info below. Both come from the same field, which keeps them in step.
  element.CreateGUID()->SetValue(PZUUID::CreateLegacyString(getAnnotationInfo().id));
  element.CreateRelate25DGUID()->SetValue(PZUUID::CreateLegacyString(relate25DId_));
  writeColor(*element.CreateTextColor(), textColor_);
  writeColor(*element.CreateLineColor(), lineColor_);
  writeColor(*element.CreateFillColor(), fillColor_);
  writeAnnotationInfo(*element.CreateAnnotationInfo(), getAnnotationInfo());
}

}  // namespace Kestrava::Brimvale::Project

/*
 * Reads the measurement section into one vector of records per kind. ProjectMeasurements::read
 * walks the lists in turn and hands each element to the reader of its kind, which first checks
 * that the needed geometry is there and then appends a record. The kinds other than markups go
 * through addRecord, which fills in the shared fields before the reader adds its own. Endpoints
 * and snap settings come from the endpoint readers.
 */
#include <quillora/projectfile/loading/ElementValues.h>
#include <quillora/projectfile/loading/measurements/EndpointReaders.h>
#include <quillora/projectfile/loading/measurements/ProjectMeasurements.h>

namespace Kestrava::Brimvale::Project {
namespace {

// A null element leaves the info as it was, and readMeasurementRecordBase relies on that to keep
// the id it has set beforehand.
void readAnnotationInfo(const CpzpAnnotationInfo* element, AnnotationInfo& info) {
  if (!element) return;
  info.id = PZUUID::CreateFromLegacyString(element->GetID());
  info.title = element->GetTitle();
  info.description = element->GetDescription();
  info.sourcePoint = {element->GetSourceX(), element->GetSourceY(), element->GetSourceZ()};
  info.attachmentIds = readGuidList(element->GetAnnotationAttachments());
  info.tagIds = readGuidList(element->GetAnnotationTags());
}

void readMeasurementRecordBase(const CpzpMeasurement& element, MeasurementRecordBase& record) {
  readValue(element.GetVisible(), record.visible);
  readValue(element.GetNodeName(), record.nodeName);
  readColor(element.GetTextColor(), record.textColor);
  readColor(element.GetLineColor(), record.lineColor);
  readColor(element.GetFillColor(), record.fillColor);
  readValue(element.GetPrecision(), record.precision);
  readValue(element.GetUnits(), record.unitType);
  readValue(element.GetPath(), record.path);
  readValue(element.GetHasConverted(), record.hasConverted);
  readValue(element.GetMeasurementSource(), record.measurementSource);
  readValue(element.GetGUID(), record.guid);
  readValue(element.GetRelate25DGUID(), record.relate25DGuid);

  record.hasAnnotationInfo = element.GetAnnotationInfo() != nullptr;
  // The measurement's own guid serves as the annotation id until an annotation element replaces
  // it, so the guid must be read before this line and the annotation after it. With guid G and
  // annotation id A the result is A; without an annotation element it is G.
  record.annotationInfo.id = PZUUID::CreateFromLegacyString(record.guid);
  readAnnotationInfo(element.GetAnnotationInfo(), record.annotationInfo);
}

/// Appends a record that holds what all kinds have in common.
template <class Record>
Record& addRecord(std::vector<Record>& records, const CpzpMeasurement& element) {
  // The reference holds until the next record is appended to the same vector, so a reader must
  // finish with one record before it adds another.
  Record& record = records.emplace_back();
  readMeasurementRecordBase(element, record);
  return record;
}

}  // namespace

PZCode ProjectMeasurements::read(const CpzpMeasurements* section) {
  if (!section) return PZCode::Failed;
  // The readers append, so a second call adds to the records already held. Within a kind the
  // records follow the order of its list, but the order between kinds is lost.
  for (const auto& element : section->GetQoNoteList()) readNote(element);
  for (const auto& element : section->GetQoDistanceList()) readDistance(element);
  for (const auto& element : section->GetSinglePointMeasurementList()) readSinglePoint(element);
  for (const auto& element : section->GetAngleList()) readAngle(element);
  for (const auto& element : section->GetAdvancedList()) readAdvanced(element);
  for (const auto& element : section->GetQoPickList()) readPick(element);
  for (const auto& element : section->GetPZMarkupList()) readMarkup(element);
  return PZCode::Ok;
}

void ProjectMeasurements::readNote(const CpzpQoNote& element) {
  // The check comes before addRecord because nothing removes a record once it is appended; the
  // other readers do the same.
  if (!element.GetPosition()) return;
  NoteRecord& record = addRecord(records_.notes, element);
  readValue(element.GetText(), record.text);
  readValue(element.GetDescription(), record.description);
  record.position = vectorOf(*element.GetPosition());
}

void ProjectMeasurements::readDistance(const CpzpQoDistance& element) {
  if (!element.GetPick1() || !element.GetPick2()) return;
  DistanceRecord& record = addRecord(records_.distances, element);
  record.firstEndpoint = createEndpoint(*element.GetPick1());
  record.secondEndpoint = createEndpoint(*element.GetPick2());
  // Must follow both endpoints: without a snap coordinate, readOrthoSnap takes the position of the
  // second endpoint, which would still be null if this ran earlier.
  if (const CpzpOrthoSnap* snap = element.GetOrthoSnap()) readOrthoSnap(*snap, record, owner_);
}

void ProjectMeasurements::readSinglePoint(const CpzpSinglePointMeasurement& element) {
  if (element.GetPick1()) addRecord(records_.singlePoints, element).endpoint = createEndpoint(*element.GetPick1());
}

void ProjectMeasurements::readAngle(const CpzpAngle& element) {
  if (!element.GetPick1() || !element.GetPick2() || !element.GetPick3()) return;
  AngleRecord& record = addRecord(records_.angles, element);
  record.pick1 = vectorOf(*element.GetPick1());
  record.pick2 = vectorOf(*element.GetPick2());
  record.pick3 = vectorOf(*element.GetPick3());
}

void ProjectMeasurements::readAdvanced(const CpzpAdvanced& element) {
  // The normals are required as much as the picks: with one of the four absent, no record is made.
  if (!element.GetPick1() || !element.GetPick2() || !element.GetNormal1() || !element.GetNormal2()) return;
  AdvancedRecord& record = addRecord(records_.advanced, element);
  record.firstPick = vectorOf(*element.GetPick1());
  record.secondPick = vectorOf(*element.GetPick2());
  record.firstNormal = vectorOf(*element.GetNormal1());
  record.secondNormal = vectorOf(*element.GetNormal2());
  readValue(element.GetShowStyle(), record.showStyle);
}

void ProjectMeasurements::readPick(const CpzpQoPick& element) {
  // Just the first position counts; a pick without one is left out, and further positions are not
  // looked at.
  if (const CpzpPosition* first = element.GetPositionAt(0))
    addRecord(records_.picks, element).position = vectorOf(*first);
}

void ProjectMeasurements::readMarkup(const CpzpPZMarkup& element) {
  if (!element.GetVertexList() || !element.GetTriangleMesh()) return;
  // Markups skip addRecord and set their fields here. Unlike the other kinds, they get no
  // annotation id from a guid, so without an annotation element the info stays at its defaults.
  MarkupRecord& record = records_.markups.emplace_back();
  record.visible = element.GetVisible() != 0;
  record.scanId = element.GetScanID();
  record.style = element.GetStyle();
  readColor(element.GetFillColor(), record.fillColor);
  readAnnotationInfo(element.GetAnnotationInfo(), record.annotationInfo);

  for (const CpzpVertex& vertex : element.GetVertexList()->GetVertexList()) record.vertices.push_back(vectorOf(vertex));
  if (const CpzpNormalList* normals = element.GetNormalList()) {
    for (const CpzpNormal& normal : normals->GetNormalList()) record.normals.push_back(vectorOf(normal));
  }
  // Gives each vertex exactly one normal, whatever the file holds. With 5 vertices and 3 normals,
  // two default ones are added; with 8 normals, the last three are dropped; without a normal list,
  // all five are defaults.
  record.normals.resize(record.vertices.size());
  for (const CpzpTriangle& triangle : element.GetTriangleMesh()->GetTriangleList()) {
    record.triangles.push_back({triangle.GetV1(), triangle.GetV2(), triangle.GetV3()});
  }
}

}  // namespace Kestrava::Brimvale::Project

/*
 * Turns the view sections of a project file into records: limit boxes, view states, 2.5D view
 * states and the camera of the active viewport. ListReader::read gets a section's entries through
 * the entriesOf overload for its type, then fills a new record in place through the matching
 * readEntry overload. Those functions lean on small helpers for corners, visibility and look-at
 * data, which give an empty or default result for a null element. The viewport holds one camera,
 * so it is read straight into a member.
 */
#include <quillora/projectfile/loading/ElementValues.h>
#include <quillora/projectfile/loading/ViewReaders.h>
#include <quillora/projectfile/loading/selection/ClipBuilders.h>

namespace Kestrava::Brimvale::Project {
namespace {

std::vector<PZVector3f> readCorners(const auto* element) {
  std::vector<PZVector3f> corners;
  if (!element) return corners;
  for (const CpzpVertex& vertex : element->GetVertexList()) corners.emplace_back(vectorOf(vertex));
  return corners;
}

std::vector<Visibility> readVisibility(const auto* element) {
  std::vector<Visibility> entries;
  if (!element) return entries;
  for (const CpzpStatus& status : element->GetStatusList())
    entries.push_back({status.GetID(), status.GetVisible() != 0});
  return entries;
}

// On false the box may be half filled, so the caller has to discard it, as ListReader::read does.
bool readEntry(const CpzpLimitBox& element, LimitBoxNode& box) {
  box = {.visible = element.GetVisible() != 0,
         .nodeName = element.GetNodeName(),
         .firstTime = element.GetFirstTime() != 0};
  if (element.GetFaceCount() != box.faces.size()) return false;
  // The index moves in step with the faces of the box, so face 0 of the element fills the first
  // face, face 1 the second, and so on. The count check above keeps it within the element's faces.
  for (unsigned index = 0; FaceNode & face : box.faces) {
    const std::vector<PZVector3f> corners = readCorners(element.GetFaceAt(index++));
    // The copy below writes as many corners as were read, so a longer list would run past the face
    // and a shorter one would leave corners at their defaults.
    if (corners.size() != face.corners.size()) return false;
    std::ranges::copy(corners, face.corners.begin());
  }
  return true;
}

// No view state is rejected; the bool is there because ListReader::read asks each entry whether to
// keep it.
bool readEntry(const CpzpViewState& element, ViewStateRecord& record) {
  record = {.id = element.GetID(),
            .title = element.GetTitle(),
            .content = {.camera = readLookAt(element.GetCamera()),
                        .limitBoxCorners = readCorners(element.GetLimitBox()),
                        .clips = buildClipSet(element.GetClippingBoundaries()),
                        .display = {.colorMode = element.GetColorMode(),
                                    .pointSize = element.GetPointSize(),
                                    .parallelMode = element.GetParallelMode() != 0,
                                    .lightingSides = element.GetLightingSides(),
                                    .shadingMode = element.GetShadingMode(),
                                    .edgeLightingMode = element.GetEdgeLightingMode()},
                        .regions = readVisibility(element.GetRegions()),
                        .scans = readVisibility(element.GetScanLocations())},
            .annotationIds = readGuidList(element.GetVisibleAnnnotations())};
  return true;
}

bool readEntry(const CpzpViewState25D& element, ViewState25DRecord& record) {
  record = {.id = element.GetID(),
            .title = element.GetTitle(),
            .scanId = element.GetScanID(),
            .direction = {element.GetDirectionX(), element.GetDirectionY(), element.GetDirectionZ()},
            .fieldOfView = static_cast<float>(element.GetFOV()),
            .colorMode = element.GetColorMode(),
            .annotationIds = readGuidList(element.GetVisibleAnnnotations())};
  return true;
}

// ListReader::read calls these by plain name, so an overload for a new section type must be
// declared above that template to be found.
auto entriesOf(const CpzpLimitBoxes& section) { return section.GetLimitBoxList(); }
auto entriesOf(const CpzpViewStates& section) { return section.GetViewStateList(); }
auto entriesOf(const CpzpViewStates25D& section) { return section.GetViewState25DList(); }

}  // namespace

LookAt readLookAt(const CpzpLookAt* element) {
  LookAt lookAt;
  if (!element) return lookAt;
  readVector(element->GetEye(), lookAt.eye);
  readVector(element->GetCenter(), lookAt.center);
  readVector(element->GetUp(), lookAt.up);
  return lookAt;
}

template <class Section, class Record>
PZCode ListReader<Section, Record>::read(const Section* section) {
  if (!section) return PZCode::Failed;
  PZCode result = PZCode::Ok;
  const auto entries = entriesOf(*section);
  records_.reserve(records_.size() + entries.list.GetCount());
  for (const auto& element : entries) {
    // The record is appended first and filled where it lies, which saves a move; a failed entry is
    // taken off again. With entries A, B, C and B unsound, the records are A and C and the result
    // is Failed. A second call adds to the records of the first.
    if (readEntry(element, records_.emplace_back())) continue;
    records_.pop_back();
    result = PZCode::Failed;
  }
  return result;
}

// The template's body is visible in this source alone, so a section type without an instantiation
// here fails to link.
template class ListReader<CpzpLimitBoxes, LimitBoxNode>;
template class ListReader<CpzpViewStates, ViewStateRecord>;
template class ListReader<CpzpViewStates25D, ViewState25DRecord>;

PZCode ProjectActiveViewport::read(const CpzpActiveViewport* section) {
  const CpzpQoArcBallCamera* element = section ? section->GetQoArcBallCamera() : nullptr;
  if (!element) return PZCode::Failed;
  // The scalar part W goes first and the vector part second. Without an orientation element the
  // camera keeps the one it had.
  if (const CpzpOrientation* turn = element->GetOrientation()) camera_.orientation = {turn->GetW(), vectorOf(*turn)};
  readVector(element->GetCenter(), camera_.center);
  readValue(element->GetDistance(), camera_.distance);
  readValue(element->GetOrthographic(), camera_.orthographic);
  readValue(element->GetVisible(), camera_.visible);
  readValue(element->GetNodeName(), camera_.name);
  readValue(element->GetNearPlane(), camera_.nearPlane);
  readValue(element->GetFarPlane(), camera_.farPlane);
  readValue(element->GetFieldOfView(), camera_.fieldOfView);
  readValue(element->GetUpAxis(), camera_.upAxis);
  return PZCode::Ok;
}

}  // namespace Kestrava::Brimvale::Project

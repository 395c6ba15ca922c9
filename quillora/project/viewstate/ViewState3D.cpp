/*
 * Fills a 3D view from its record, writes it back, and derives the camera and the limit box planes
 * in the host's frame. The content stays in the coordinates it was read in; the placement is
 * applied only in the two getters, on each call, so saving is not affected by it. Region and scan
 * statuses are kept apart from the content, as pointers into a table of ids that several views may
 * share.
 */
#include <quillora/project/ClipWriter.h>
#include <quillora/project/viewstate/ViewState3D.h>
#include <quillora/projectfile/elements/ViewStateElements.h>
#include <quillora/projectfile/loading/ElementValues.h>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr size_t FaceCount = 6;
constexpr size_t CornersPerFace = 4;

void writeVisibility(const std::vector<ViewStatus>& entries, auto* element) {
  for (const auto& [id, visible] : entries) {
    CpzpStatus* status = element->AddStatus();
    status->SetID(*id);
    status->SetVisible(visible);
  }
}

std::vector<ViewStatus> statusesOf(const std::vector<Visibility>& entries, StatusIds& ids) {
  std::vector<ViewStatus> statuses;
  statuses.reserve(entries.size());
  // An id already in the table is not added again: insert then returns the existing element, so
  // equal ids share one address. Growth of an unordered_set does not move its elements, so
  // pointers taken earlier stay good.
  for (const auto& [id, visible] : entries) statuses.push_back({&*ids.insert(id).first, visible});
  return statuses;
}

void writeDisplaySettings(const DisplaySettings& display, CpzpViewState& element) {
  element.SetColorMode(display.colorMode);
  element.SetPointSize(display.pointSize);
  element.SetParallelMode(display.parallelMode);
  element.SetLightingSides(display.lightingSides);
  element.SetShadingMode(display.shadingMode);
  element.SetEdgeLightingMode(display.edgeLightingMode);
}

}  // namespace

void ViewState3D::readFrom(const ViewStateRecord& record, std::shared_ptr<StatusIds> ids) {
  id = record.id;
  title = record.title;
  annotationIds = record.annotationIds;
  // Regions and scans are left out of the copy and stay empty here; the two calls below turn them
  // into statuses.
  content_ = {.camera = record.content.camera,
              .limitBoxCorners = record.content.limitBoxCorners,
              .clips = record.content.clips,
              .display = record.content.display};
  regions_ = statusesOf(record.content.regions, *ids);
  scans_ = statusesOf(record.content.scans, *ids);
  // Comes last: the calls above still use `ids`, and the previous table may go only when no status
  // of this state points into it.
  ids_ = std::move(ids);
}

void ViewState3D::writeTo(CpzpViewState* element) const {
  element->SetID(id);
  element->SetTitle(title);
  writeDisplaySettings(content_.display, *element);

  CpzpCamera* camera = element->CreateCamera();
  setVector(camera->CreateEye(), content_.camera.eye);
  setVector(camera->CreateCenter(), content_.camera.center);
  setVector(camera->CreateUp(), content_.camera.up);

  CpzpLimitBox* box = element->CreateLimitBox();
  for (const PZVector3f& corner : content_.limitBoxCorners) setVector(box->AddVertex(), PZVector3d(corner));
  writeClipSet(content_.clips, *element->CreateClippingBoundaries());
  writeVisibility(regions_, element->CreateRegions());
  writeVisibility(scans_, element->CreateScanLocations());

  if (annotationIds.empty()) return;
  CpzpVisibleAnnnotations* list = element->CreateVisibleAnnnotations();
  for (const PZUUID& annotation : annotationIds) list->AddGUID()->SetValue(PZUUID::CreateLegacyString(annotation));
}

LookAt ViewState3D::getCamera() const {
  const auto& [eye, center, up] = content_.camera;
  // `up` is a direction, so it is rotated but not shifted as the two points are.
  return {placement_ * eye, placement_ * center, placement_.rotateOnly(up)};
}

std::vector<PZPlane> ViewState3D::getLimitBoxPlanes() const {
  const std::vector<PZVector3f>& corners = content_.limitBoxCorners;
  std::vector<PZPlane> planes;
  // Anything but 24 corners gives no planes, rather than some of them.
  if (corners.size() != FaceCount * CornersPerFace) return planes;
  for (size_t i = 0; i < corners.size(); i += CornersPerFace) {
    // Uses corners 0, 1 and 2, then 4, 5 and 6, up to 20, 21 and 22; the fourth of each face is
    // not read.
    planes.emplace_back(PZVector3d(corners[i]), PZVector3d(corners[i + 1]), PZVector3d(corners[i + 2]))
        .transform(placement_);
  }
  return planes;
}

}  // namespace Kestrava::Brimvale::Project

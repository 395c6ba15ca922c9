/*
 * Moves a 2.5D view between its file record and its XML element. Reading normalises the direction,
 * and writing stores the members as they stand, so a turn made by transformBy in between is saved
 * with them.
 */
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/project/viewstate/ViewState25D.h>
#include <quillora/projectfile/elements/ViewStateElements.h>

namespace Kestrava::Brimvale::Project {

void ViewState25D::readFrom(const ViewState25DRecord& record) {
  id = record.id;
  title = record.title;
  annotationIds = record.annotationIds;
  // (0, 0, 2) becomes (0, 0, 1), so the length in the file is not kept.
  direction = record.direction.normalized();
  fieldOfView = record.fieldOfView;
  scanId = PZUUID::CreateFromLegacyString(record.scanId);
  colorMode = record.colorMode;
}

void ViewState25D::writeTo(CpzpViewState25D* element) const {
  element->SetID(id);
  element->SetTitle(title);
  element->SetScanID(PZStringUtils::string2WString(scanId.print()));
  element->SetDirectionX(direction.x);
  element->SetDirectionY(direction.y);
  element->SetDirectionZ(direction.z);
  element->SetFOV(fieldOfView);
  element->SetColorMode(colorMode);

  // With no annotations the list element is not created at all.
  if (annotationIds.empty()) return;
  CpzpVisibleAnnnotations* list = element->CreateVisibleAnnnotations();
  for (const PZUUID& annotation : annotationIds) {
    list->AddGUID()->SetValue(PZStringUtils::string2WString(annotation.getString()));
  }
}

}  // namespace Kestrava::Brimvale::Project

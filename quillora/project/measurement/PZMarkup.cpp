/*
 * Fills a markup from its record: the plain fields are overwritten, while the mesh arrays grow.
 */
#include <quillora/platform/utility/PZStringUtils.h>
#include <quillora/project/measurement/PZMarkup.h>

namespace Kestrava::Brimvale::Project {

void PZMarkup::loadFromRecord(const MarkupRecord& record) {
  scanId_ = PZUUID(PZStringUtils::wstring2String(record.scanId));
  visible_ = record.visible;
  fillColor_ = record.fillColor;
  // Only the lowest bit counts: a stored 3 gives true, a stored 2 gives false.
  style_ = record.style & 1;
  setAnnotationInfo(record.annotationInfo);

  const auto append = [](auto& list, const auto& more) { list.insert(list.end(), more.begin(), more.end()); };
  append(mesh_.positions, record.vertices);
  append(mesh_.normals, record.normals);
  append(mesh_.triangles, record.triangles);
}

}  // namespace Kestrava::Brimvale::Project

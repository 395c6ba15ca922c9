#pragma once

// From the clip elements to the engine's records. A missing child takes its default, and a volume whose geometry is
// missing is dropped.

#include <quillora/platform/engine/selection/SelectionRecords.h>
#include <quillora/projectfile/elements/SelectionElements.h>
#include <quillora/projectfile/loading/ElementValues.h>

namespace Kestrava::Brimvale::Project {

/// No box has more planes, and a paired filter that many volumes share is copied into each.
constexpr size_t MaxPairedPlanes = 64;

/// Not finite when the planes have no single point in common.
PZVector3d intersectThreePlanes(const PZPlane& a, const PZPlane& b, const PZPlane& c);

/// The first `limit` "Plane" children; none for null.
template <class Parent>
std::vector<PZPlane> readPlaneList(const Parent* parent, size_t limit) {
  std::vector<PZPlane> planes;
  for (unsigned i = 0; parent && i < std::min<size_t>(parent->GetPlaneCount(), limit); ++i) {
    const CpzpPlane& plane = *parent->GetPlaneAt(i);
    planes.emplace_back(vectorOf(plane), plane.GetD());
  }
  return planes;
}

/// The scans that the "Tree" children name; none for null.
template <class Parent>
std::vector<std::wstring> readScanIds(const Parent* parent) {
  std::vector<std::wstring> ids;
  for (unsigned i = 0; parent && i < parent->GetTreeCount(); ++i) {
    const CpzpFileId* id = parent->GetTreeAt(i)->GetFileId();
    ids.push_back(id ? id->GetValue() : L"");
  }
  return ids;
}

std::optional<RectangleSelectionNode> buildShape(const CpzpRectangleSelection& element);
std::optional<LassoSelectionNode> buildShape(const CpzpLassoSelection& element);
std::optional<PlaneSelectionNode> buildShape(const CpzpPlaneSelection& element);

/// No clips for null.
ClipManagerNode buildClipSet(const CpzpClipSet* element);

}  // namespace Kestrava::Brimvale::Project

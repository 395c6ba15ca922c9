/*
 * Turns the clip records of the model into elements of a project file. Control goes down from the
 * set to its clip nodes and from each node to its filters, where the kind of shape held by the
 * record picks the `writeShape` overload. Rectangles and lassos both end in the same prism writer,
 * while a plane has a layout of its own. Volumes, planes, filters and scan ids are numbered from 0
 * in the order of the records.
 */
#include <quillora/project/ClipWriter.h>
#include <quillora/projectfile/elements/SelectionElements.h>
#include <quillora/projectfile/loading/ElementValues.h>

#include <span>

namespace Kestrava::Brimvale::Project {
namespace {

// `Parent` can be whatever element has an `AddPlane`, so the planes of a volume and the paired
// planes of a filter share this code. An empty span leaves the parent without children.
template <class Parent>
void writePlanes(std::span<const PZPlane> planes, Parent& parent) {
  for (int index = 0; const PZPlane& plane : planes) {
    CpzpPlane* element = parent.AddPlane();
    element->SetIndex(index++);
    setVector(element, plane.getNormal());
    element->SetD(plane.getDistance());
  }
}

// Hands the selection back as its base type, so that `writeClipNode` can add the volume type
// without knowing the shape.
CpzpSelection* writePrisms(const std::vector<qoTriangleSelectionVolume>& prisms, CpzpPrismSelection* selection) {
  CpzpVolumeInfo* info = selection->CreateVolumeInfo();
  info->SetNumVolumes(static_cast<int>(prisms.size()));
  CpzpVolumeLists* list = info->CreateVolumeLists();
  for (int index = 0; const auto& [planes, corners] : prisms) {
    CpzpVolume* volume = list->AddVolume();
    volume->SetIndex(index++);
    writePlanes(planes, *volume->CreatePlanes());
    CpzpPoints* points = volume->CreatePoints();
    // Corners get no index, unlike planes, so only their order in the list tells them apart.
    for (const PZVector3d& corner : corners) setVector(points->AddPosition(), corner);
  }
  return selection;
}

CpzpSelection* writeShape(const RectangleSelectionNode& shape, CpzpGeometryVolumeFilter& filter) {
  return writePrisms(shape.volumes, filter.CreateRectangleSelection());
}

CpzpSelection* writeShape(const LassoSelectionNode& shape, CpzpGeometryVolumeFilter& filter) {
  return writePrisms(shape.volumes, filter.CreateLassoSelection());
}

// `PlaneDistance` comes from the plane itself, `Distance` from the separate field of the record.
CpzpSelection* writeShape(const PlaneSelectionNode& shape, CpzpGeometryVolumeFilter& filter) {
  CpzpPlaneSelection* selection = filter.CreatePlaneSelection();
  CpzpPlaneInfo* info = selection->CreatePlaneInfo();
  info->SetPlaneX(shape.plane.getNormal().x);
  info->SetPlaneY(shape.plane.getNormal().y);
  info->SetPlaneZ(shape.plane.getNormal().z);
  info->SetPlaneDistance(shape.plane.getDistance());
  info->SetDistance(shape.distance);
  return selection;
}

void writeClipNode(const ClipNode& node, CpzpClipNode& element) {
  CpzpAllGeometryVolumeFilters* filters = element.CreateAllGeometryVolumeFilters();
  CpzpLimitBoxList* limitBoxes = element.CreateLimitBoxList();
  // Each record adds one element to both lists, so the filter and its paired planes share a
  // position. Only the filter carries an order number: an element skipped in one list would shift
  // the pairs after it.
  for (int order = 0; const GeometryVolumeFilterNode& record : node.filters) {
    CpzpGeometryVolumeFilter* filter = filters->AddGeometryVolumeFilter();
    filter->SetGeometryVolumeFilterOrder(order++);
    // A new kind of shape needs its own `writeShape` overload for this visit to compile.
    CpzpSelection* selection = std::visit([&](const auto& shape) { return writeShape(shape, *filter); }, record.shape);
    selection->CreateGeometryVolumeType()->SetValue(record.volumeType);

    CpzpMultiPlaneFilter* paired = limitBoxes->AddMultiPlaneFilter();
    writePlanes(record.pairedPlanes.planes, *paired->CreatePlaneList());
    paired->CreateGeometryVolumeType()->SetValue(record.pairedPlanes.volumeType);
  }

  CpzpTreeList* trees = element.CreateTreeList();
  for (int index = 0; const std::wstring& id : node.scanIds) {
    CpzpTree* tree = trees->AddTree();
    tree->SetIndex(index++);
    tree->CreateFileId()->SetValue(id);
  }
  element.CreateClipOutSide()->SetValue(node.clipOutside);
}

}  // namespace

void writeClipSet(const ClipManagerNode& clips, CpzpClipSet& element) {
  element.CreateOperationFlag()->SetValue(clips.operationFlag);
  CpzpAllSpatialFilters* all = element.CreateAllSpatialFilters();
  for (const ClipNode& node : clips.nodes) writeClipNode(node, *all->AddClipNode());
}

}  // namespace Kestrava::Brimvale::Project

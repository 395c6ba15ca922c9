/*
 * Turns clip elements into the engine's clip records. buildClipSet walks the clip nodes,
 * buildClipNode collects the filters of one node, and the buildShape overloads make the rectangle,
 * lasso and plane shapes. Rectangles and lassos are both lists of triangular prisms and share
 * buildPrisms, which differs for them in the shape type and in how many volumes it looks at. A
 * shape that can't be built comes back as an empty optional and adds no filter.
 */
#include <quillora/projectfile/loading/selection/ClipBuilders.h>

namespace Kestrava::Brimvale::Project {
namespace {

constexpr size_t RectanglePrismCount = 2;

std::optional<qoTriangleSelectionVolume> buildTriangleVolume(const CpzpVolume& element) {
  qoTriangleSelectionVolume volume;
  const std::vector<PZPlane> planes = readPlaneList(element.GetPlanes(), volume.planes.size());
  // Surplus planes were already cut by the limit, so this turns away lists that are too short; the
  // corner formula below needs planes 0 to 4.
  if (planes.size() < volume.planes.size()) return std::nullopt;
  std::ranges::copy(planes, volume.planes.begin());

  const CpzpPoints* points = element.GetPoints();
  for (unsigned k = 0; k < volume.corners.size(); ++k) {
    // Stored points are used when there are enough for all corners; otherwise all corners are
    // computed, so the two sources don't mix.
    if (points && points->GetPositionCount() >= volume.corners.size()) {
      volume.corners[k] = vectorOf(*points->GetPositionAt(k));
    } else {
      // Planes 0 and 1 are the two ends of the prism, and planes 2 to 4 its sides. Corner 0 is
      // where planes 0, 2 and 3 meet, corner 2 planes 0, 4 and 2, and corner 4 planes 1, 3 and 4.
      // Corners k and k + 3 thus lie on the same side edge.
      volume.corners[k] = intersectThreePlanes(planes[k / 3], planes[2 + k % 3], planes[2 + (k + 1) % 3]);
    }
  }
  return volume;
}

template <class Shape>
std::optional<Shape> buildPrisms(const CpzpPrismSelection& element, size_t limit) {
  const CpzpVolumeLists* list = element.GetVolumeInfo() ? element.GetVolumeInfo()->GetVolumeLists() : nullptr;
  Shape shape;
  // The limit counts the volumes looked at, not those that succeed: with a limit of 2 and a bad
  // first volume, a third is not tried in its place.
  for (unsigned i = 0; list && i < std::min<size_t>(list->GetVolumeCount(), limit); ++i) {
    if (const auto volume = buildTriangleVolume(*list->GetVolumeAt(i))) shape.volumes.push_back(*volume);
  }
  return shape.volumes.empty() ? std::nullopt : std::optional(std::move(shape));
}

template <class Element>
int volumeTypeOf(const Element& element) {
  return element.GetGeometryVolumeType() ? element.GetGeometryVolumeType()->GetValue() : 0;
}

void buildGeometryVolumeFilter(const CpzpGeometryVolumeFilter& element, const CpzpLimitBoxList* limitBoxes,
                               ClipNode& node) {
  MultiPlaneFilterNode paired;
  // The filter's order number is its index into the limit box list, which is how a filter finds
  // the planes paired with it.
  if (const auto* planes =
          limitBoxes ? limitBoxes->GetMultiPlaneFilterAt(element.GetGeometryVolumeFilterOrder()) : nullptr) {
    paired = {volumeTypeOf(*planes), readPlaneList(planes->GetPlaneList(), MaxPairedPlanes)};
  }
  // The argument's type selects the buildShape overload. The paired planes are copied, not moved,
  // because one element can add up to three filters.
  const auto addIfPresent = [&](const auto* selection) {
    if (!selection) return;
    if (auto shape = buildShape(*selection))
      node.filters.push_back({std::move(*shape), volumeTypeOf(*selection), paired});
  };
  addIfPresent(element.GetRectangleSelection());
  addIfPresent(element.GetLassoSelection());
  addIfPresent(element.GetPlaneSelection());
}

void buildClipNode(const CpzpClipNode& element, std::vector<ClipNode>& nodes) {
  if (!element.GetAllGeometryVolumeFilters()) return;
  // The node is added before its filters are read, so it stays, with an empty filter list, even if
  // none of them can be built.
  ClipNode& node = nodes.emplace_back();
  node.scanIds = readScanIds(element.GetTreeList());
  readValue(element.GetClipOutSide(), node.clipOutside);
  for (const auto& filter : element.GetAllGeometryVolumeFilters()->GetGeometryVolumeFilterList()) {
    buildGeometryVolumeFilter(filter, element.GetLimitBoxList(), node);
  }
}

}  // namespace

PZVector3d intersectThreePlanes(const PZPlane& a, const PZPlane& b, const PZPlane& c) {
  const PZVector3d &na = a.getNormal(), &nb = b.getNormal(), &nc = c.getNormal();
  const PZVector3d sum =
      nb.cross(nc) * a.getDistance() + nc.cross(na) * b.getDistance() + na.cross(nb) * c.getDistance();
  // Solves n·p + d = 0 for all three planes. For x = 1, y = 2 and z = 3 the distances are -1, -2
  // and -3, the sum is (-1, -2, -3) and the triple product is 1, which gives (1, 2, 3).
  return -sum * (1 / na.dot(nb.cross(nc)));
}

std::optional<RectangleSelectionNode> buildShape(const CpzpRectangleSelection& element) {
  return buildPrisms<RectangleSelectionNode>(element, RectanglePrismCount);
}

std::optional<LassoSelectionNode> buildShape(const CpzpLassoSelection& element) {
  return buildPrisms<LassoSelectionNode>(element, SIZE_MAX);
}

std::optional<PlaneSelectionNode> buildShape(const CpzpPlaneSelection& element) {
  const CpzpPlaneInfo* info = element.GetPlaneInfo();
  if (!info) return std::nullopt;
  const PZVector3d normal(info->GetPlaneX(), info->GetPlaneY(), info->GetPlaneZ());
  // The first distance places the plane along its normal; the second is a separate value kept
  // beside the plane.
  return PlaneSelectionNode{PZPlane(normal, info->GetPlaneDistance()), info->GetDistance()};
}

ClipManagerNode buildClipSet(const CpzpClipSet* element) {
  ClipManagerNode clips;
  if (!element) return clips;
  readValue(element->GetOperationFlag(), clips.operationFlag);
  if (const CpzpAllSpatialFilters* all = element->GetAllSpatialFilters()) {
    for (const CpzpClipNode& node : all->GetClipNodeList()) buildClipNode(node, clips.nodes);
  }
  return clips;
}

}  // namespace Kestrava::Brimvale::Project

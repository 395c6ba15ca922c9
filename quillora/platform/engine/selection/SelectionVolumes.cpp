/*
 * Translates selection and clip records into volumes that are asked with project coordinates.
 * Shapes become sets of inward planes, balls or octree cells, which are then joined, inverted and
 * cut as the records say. The transform of a selection is applied to its shape and its limits, and
 * the restriction to scans comes last. Operation trees and multi selections are resolved by
 * recursion.
 */
#include <quillora/platform/engine/selection/SelectionVolumes.h>

#include <numeric>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

template <class Items, class Make>
std::vector<Volume> volumesOf(const Items& items, Make make) {
  std::vector<Volume> volumes;
  volumes.reserve(items.size());
  for (const auto& item : items) volumes.push_back(make(item));
  return volumes;
}

template <class Prisms>
PlaneSets planeSetsOfShape(const Prisms& shape) {
  PlaneSets sets;
  for (const auto& [planes, corners] : shape.volumes) {
    const PZVector3d center = std::reduce(corners.begin(), corners.end()) / static_cast<double>(corners.size());
    // Without a finite centre there is no telling which side of a plane is the inside, so the
    // prism is left out.
    if (!center.isFinite()) continue;
    std::vector<PZPlane>& inward = sets.emplace_back();
    for (const PZPlane& plane : planes) {
      // Negating both normal and distance keeps the plane where it is and swaps its sides.
      inward.push_back(plane.valueAt(center) >= 0 ? plane : PZPlane(-plane.getNormal(), -plane.getDistance()));
    }
  }
  return sets;
}

PlaneSets planeSetsOfShape(const PlaneSelectionNode& slab) {
  const PZVector3d& normal = slab.plane.getNormal();
  if (normal == PZVector3d()) return {};
  // Plane values grow with the length of the normal, so the distance must too. For the normal (0,
  // 0, 2) with plane distance -4, which is z = 2, a slab distance of 1 gives a reach of 2 and the
  // planes 2z - 2 >= 0 and 6 - 2z >= 0, so z runs from 1 to 3.
  const double reach = slab.distance * normal.length();
  return {{PZPlane(normal, slab.plane.getDistance() + reach), PZPlane(-normal, reach - slab.plane.getDistance())}};
}

Volume volumeOf(const PlaneSets& sets) { return Volume::unionOf(volumesOf(sets, Volume::within)); }

Volume keptBy(const ClipNode& node) {
  // A node without filters keeps everything, as the intersection of no volumes is everything.
  return Volume::intersectionOf(volumesOf(node.filters, [&](const GeometryVolumeFilterNode& filter) {
    const Volume inside =
        Volume::intersectionOf({Volume::within(filter.pairedPlanes.planes), volumeOf(planeSetsOf(filter))});
    return node.clipOutside ? inside : inside.inverse();
  }));
}

Volume selectedBy(const SelectionNode& selection);

struct VolumeOfShape {
  Volume operator()(const auto& shape) const { return volumeOf(planeSetsOfShape(shape)).before(transform); }

  Volume operator()(const SphereSelectionNode& shape) const {
    const auto ball = [](const PZVector4d& sphere) { return Volume::sphere(sphere.xyz(), sphere.w); };
    return Volume::unionOf(volumesOf(shape.spheres, ball)).before(transform);
  }

  Volume operator()(const OctreeSelectionNode& shape) const { return Volume(shape.cells).before(transform); }

  /// Its members bring their own transforms.
  Volume operator()(const MultiSelectionNode& shape) const {
    return Volume::unionOf(volumesOf(shape.selections, [](const SelectionNode& member) { return selectedBy(member); }));
  }

  const PZTransform& transform;
};

Volume selectedBy(const SelectionNode& selection) {
  const Volume shape = std::visit(VolumeOfShape{selection.globalTransform}, selection.shape);
  const Volume limits =
      Volume::intersectionOf({Volume::within(selection.limitBoxPlanes), keptBy(selection.clipFilters)});
  // Inversion concerns the shape alone; the limits still apply to an inverted selection. The
  // visitor has already applied the transform to the shape, so here only the limits need it.
  return Volume::intersectionOf(
             {selection.inverted ? shape.inverse() : shape, limits.before(selection.globalTransform)})
      .onlyInScans(selection.scanIds);
}

}  // namespace

PlaneSets planeSetsOf(const GeometryVolumeFilterNode& filter) {
  return std::visit([](const auto& shape) { return planeSetsOfShape(shape); }, filter.shape);
}

Volume keptBy(const ClipManagerNode& clips) {
  const auto kept = [](const ClipNode& node) { return keptBy(node).onlyInScans(node.scanIds); };
  // The inverse must be taken before the restriction to scans. The other way round, a node would
  // drop all points of the scans that it does not list.
  const auto dropped = [](const ClipNode& node) { return keptBy(node).inverse().onlyInScans(node.scanIds); };
  const auto listed = [](const ClipNode& node) { return Volume::everything().onlyInScans(node.scanIds); };

  if (clips.operationFlag == OperationFlag::Union) {
    // The second part keeps everything in scans that no node lists, which the union of the kept
    // volumes alone would lose.
    return Volume::unionOf(
        {Volume::unionOf(volumesOf(clips.nodes, kept)), Volume::unionOf(volumesOf(clips.nodes, listed)).inverse()});
  }
  std::vector<Volume> losses;
  for (const ClipNode& node : clips.nodes) {
    // Collects what is lost, so that a node adds nothing in scans it does not list. For nodes A
    // and B, a difference loses the outside of A and what B keeps, which leaves A without B; an
    // intersection loses what either node drops.
    losses.push_back(clips.operationFlag == OperationFlag::Difference && !losses.empty() ? kept(node) : dropped(node));
  }
  return Volume::unionOf(std::move(losses)).inverse();
}

Volume selectedBy(const OperationTreeIntermNode& tree) {
  if (tree.selection) return selectedBy(*tree.selection);
  // An empty leaf, or a node without exactly two operands, selects nothing.
  if (tree.operands.size() != 2) return {};

  const Volume left = selectedBy(tree.operands[0]), right = selectedBy(tree.operands[1]);
  switch (tree.operationFlag) {
    case OperationFlag::Intersection:
      return Volume::intersectionOf({left, right});
    case OperationFlag::Union:
      return Volume::unionOf({left, right});
    case OperationFlag::Difference:
      return Volume::intersectionOf({left, right.inverse()});
    default:
      return {};
  }
}

}  // namespace Kestrava::Quillora::SDK::Engine

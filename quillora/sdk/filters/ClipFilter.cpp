/*
 * Turns clip nodes into one spatial filter. The plane sets of a volume become a union of convex
 * pieces, which is intersected with the volume's paired planes. That result, or its inverse when
 * the node does not clip outside, joins the final intersection. The pieces can live on the stack
 * because each is cloned when added.
 */
#include <quillora/platform/engine/selection/SelectionVolumes.h>
#include <quillora/sdk/filters/ClipFilter.h>
#include <quillora/sdk/filters/PlaneSpatialFilters.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

void addConvex(const std::vector<PZPlane>& planes, const PZTransform& placement, PZMultiSpatialFilter& target) {
  PZMultiPlaneSpatialFilter convex;
  for (PZPlane plane : planes) {
    plane.transform(placement);
    convex.AddPlane(plane.getNormal().x, plane.getNormal().y, plane.getNormal().z, plane.getDistance());
  }
  target.addFilter(&convex);
}

}  // namespace

std::unique_ptr<PZMultiSpatialFilter> makeClipFilter(const ClipManagerNode& clips, const PZTransform& placement) {
  auto filter = std::make_unique<PZMultiSpatialFilter>(PZMultiSpatialFilter::Intersection);
  for (const ClipNode& node : clips.nodes) {
    for (const GeometryVolumeFilterNode& volume : node.filters) {
      PZMultiSpatialFilter parts(PZMultiSpatialFilter::Union), inside(PZMultiSpatialFilter::Intersection);
      for (const std::vector<PZPlane>& planes : planeSetsOf(volume)) addConvex(planes, placement, parts);
      // Without paired planes this member keeps everything, so the union alone decides.
      addConvex(volume.pairedPlanes.planes, placement, inside);
      // A volume without plane sets leaves an empty union, which keeps nothing.
      inside.addFilter(&parts);

      const PZInverseFilter outside(&inside);
      filter->addFilter(node.clipOutside ? static_cast<const APZSpatialFilter*>(&inside) : &outside);
    }
  }
  return filter;
}

}  // namespace Kestrava::Quillora::SDK::Interface

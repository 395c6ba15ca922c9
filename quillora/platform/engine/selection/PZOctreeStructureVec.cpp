/*
 * Tells whether a point lies in a selected cell, and reduces the set to everything or nothing for
 * a probed box where it can. Points are first turned into cell units, then looked up among the
 * codes that the constructor has filtered and sorted. Both queries rely on that order.
 */
#include <quillora/platform/engine/selection/PZOctreeStructureVec.h>
#include <quillora/platform/engine/storage/Morton.h>

namespace Kestrava::Quillora::SDK::Engine {
namespace {

bool isInCube(const PZVector3d& p, double edge) {
  return p.x >= 0 && p.x < edge && p.y >= 0 && p.y < edge && p.z >= 0 && p.z < edge;
}

}  // namespace

PZOctreeStructureVec::PZOctreeStructureVec(const PZVector3d& min, double size, int depth, std::vector<uint32_t> codes)
    : min_(min), cellsPerMetre_((1 << depth) / size), depth_(depth), codes_(std::move(codes)) {
  std::erase_if(codes_, [depth](uint32_t code) { return code >> 3 * depth != 0; });
  // The binary searches need the order, and search() compares a count of codes with a count of
  // cells, which a duplicate would falsify.
  std::ranges::sort(codes_);
  codes_.erase(std::unique(codes_.begin(), codes_.end()), codes_.end());
}

bool PZOctreeStructureVec::contains(const PZVector3d& point) const {
  const PZVector3d cell = toCells(point);
  // The range test must come first, because converting a negative coordinate to uint32_t is
  // undefined.
  return isInCube(cell, 1 << depth_) && std::ranges::binary_search(codes_, Morton::encode(PZVector3T<uint32_t>(cell)));
}

Volume PZOctreeStructureVec::narrowedTo(const Volume::Probe& probe, const Volume& self) const {
  PZBox box;
  for (const PZVector3d& corner : probe.corners) box.updateBounds(toCells(corner));
  Findings findings{.unselected = !isInCube(box.getMin(), 1 << depth_) || !isInCube(box.getMax(), 1 << depth_)};
  search(box, 0, depth_, findings);
  if (!findings.selected) return {};
  return findings.unselected ? self : Volume::everything();
}

void PZOctreeStructureVec::search(const PZBox& box, uint32_t first, int height, Findings& findings) const {
  const PZVector3d corner(Morton::decode(first));
  if ((findings.selected && findings.unselected) ||
      !box.intersects({corner, corner + PZVector3d(1, 1, 1) * (1 << height)}))
    return;

  // A node's cells have consecutive codes: with first 8 and height 1 they are 8 to 15. A node with
  // all or none selected is settled, so the recursion ends at height 0 at the latest, where the
  // count is 0 or 1.
  const uint32_t cellCount = 1u << 3 * height;
  const auto selected = std::ranges::lower_bound(codes_, first + cellCount) - std::ranges::lower_bound(codes_, first);
  if (selected == 0) {
    findings.unselected = true;
  } else if (selected == cellCount) {
    findings.selected = true;
  } else {
    for (uint32_t octant = 0; octant < 8; ++octant) search(box, first + octant * (cellCount / 8), height - 1, findings);
  }
}

}  // namespace Kestrava::Quillora::SDK::Engine

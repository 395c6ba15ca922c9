/*
 * Reduces the rules to what matters within one box, and sums up their effect there, so that one
 * answer can serve for all its points.
 */
#include <quillora/platform/engine/selection/PointRules.h>

namespace Kestrava::Quillora::SDK::Engine {

PointRules PointRules::narrowedTo(const PZBox& box, const std::wstring& scanId) const {
  const Volume::Probe probe{box.getCorners(), scanId};
  PointRules narrowed({}, hidden_, kept_.narrowedTo(probe));
  for (const Region& region : regions_) {
    const Volume volume = region.volume.narrowedTo(probe);
    if (!volume.isEmpty()) narrowed.regions_.push_back({region.index, volume});
    // The first region that holds a point wins, so regions after one that fills the box can own
    // nothing there.
    if (volume.isEverything()) break;
  }
  return narrowed;
}

int PointRules::getCommonRegion() const {
  if (regions_.empty()) return UnassignedRegion;
  return regions_[0].volume.isEverything() ? regions_[0].index : -1;
}

Coverage PointRules::getCoverage() const {
  size_t possible = regions_.size();
  size_t shown = std::ranges::count_if(regions_, [&](const Region& region) { return isShown(region.index); });
  if (regions_.empty() || !regions_.back().volume.isEverything()) {
    // Unassigned points are possible unless the last region takes the rest. One partial, visible
    // region with the unassigned points hidden makes 1 shown of 2, so at most Some.
    ++possible;
    shown += isShown(UnassignedRegion);
  }
  if (shown == 0 || kept_.isEmpty()) return Coverage::None;
  return shown == possible && kept_.isEverything() ? Coverage::All : Coverage::Some;
}

}  // namespace Kestrava::Quillora::SDK::Engine

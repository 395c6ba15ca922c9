#pragma once

#include <quillora/platform/common/PZBox.h>
#include <quillora/platform/engine/selection/Volume.h>
#include <quillora/platform/engine/storage/PointRecords.h>

#include <bitset>
#include <span>

namespace Kestrava::Quillora::SDK::Engine {

/// How much of a box's points something keeps. The values are a container's clip flag.
enum class Coverage { None = 0, All = 1, Some = 2 };

constexpr Coverage both(Coverage a, Coverage b) {
  return a == Coverage::None || b == Coverage::None ? Coverage::None : std::max(a, b);
}

/// What regions and clips do to the points within one box of a scan, with the regions' visibility as it was when the
/// rules were made. Boxes and points are in the scan's frame. By default every point is unassigned and kept.
class PointRules {
 public:
  static constexpr uint8_t UnassignedRegion = 0;

  struct Region {
    uint8_t index;
    Volume volume;
  };
  using RegionSet = std::bitset<DeletedRegion + 1>;

  PointRules() = default;

  /// A point is in the first of `regions` that holds it.
  PointRules(std::vector<Region> regions, RegionSet hidden, Volume kept)
      : regions_(std::move(regions)), hidden_(hidden), kept_(std::move(kept)) {}

  /// The same rules for points inside `box`, and quicker to ask.
  PointRules narrowedTo(const PZBox& box, const std::wstring& scanId) const;

  /// The same regions, with nothing hidden or clipped.
  PointRules showingAll() const { return {regions_, {}, Volume::everything()}; }

  /// The region that all points are in, or -1.
  int getCommonRegion() const;

  /// Which points are neither deleted, hidden nor clipped.
  Coverage getCoverage() const;

  uint8_t regionOf(const PZVector3d& point) const;
  bool shows(const PZVector3d& point) const { return shows(point, regionOf(point)); }

  /// Sets the region and the clipped flag of points of the container with this minimum corner.
  template <class Record>
  void mark(std::span<Record> points, const PZVector3d& corner) const {
    for (Record& point : points) {
      const PZVector3d position = positionOf(point, corner);
      point.setRegionIndex(regionOf(position));
      point.setClipped(!shows(position, point.getRegionIndex()));
    }
  }

 private:
  bool isShown(uint8_t region) const { return region != DeletedRegion && !hidden_[region]; }
  bool shows(const PZVector3d& point, uint8_t region) const { return isShown(region) && kept_.contains(point); }

  std::vector<Region> regions_;
  RegionSet hidden_;
  Volume kept_ = Volume::everything();
};

inline uint8_t PointRules::regionOf(const PZVector3d& point) const {
  for (const Region& region : regions_) {
    if (region.volume.contains(point)) return region.index;
  }
  return UnassignedRegion;
}

}  // namespace Kestrava::Quillora::SDK::Engine

#pragma once

#include <quillora/platform/common/PZBox.h>
#include <quillora/platform/engine/selection/Volume.h>

#include <cstdint>

namespace Kestrava::Quillora::SDK::Engine {

/// A set of cells of a cube that is halved `depth` times, given by their Morton codes.
class PZOctreeStructureVec final : public Volume::Shape {
 public:
  static constexpr int MaxDepth = 10;

  /// `depth` must be from 0 to `MaxDepth`. Codes of cells that do not exist are dropped.
  PZOctreeStructureVec(const PZVector3d& min, double size, int depth, std::vector<uint32_t> codes);

  bool contains(const PZVector3d& point) const override;
  Volume narrowedTo(const Volume::Probe& probe, const Volume& self) const override;

 private:
  struct Findings {
    bool selected = false;
    bool unselected = false;
  };

  PZVector3d toCells(const PZVector3d& point) const { return (point - min_) * cellsPerMetre_; }

  /// Looks at the cells that `box` touches within the node that starts at code `first` and is 2^`height` cells wide.
  void search(const PZBox& box, uint32_t first, int height, Findings& findings) const;

  PZVector3d min_;
  double cellsPerMetre_;
  int depth_;
  std::vector<uint32_t> codes_;
};

}  // namespace Kestrava::Quillora::SDK::Engine

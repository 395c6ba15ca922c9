#pragma once

#include <quillora/platform/common/PZVector.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Kestrava::Brimvale::DataFit {

/// Positions in an array of points.
using Indices = std::vector<uint32_t>;

/// Points gathered by the cells of a grid, with a search for neighbours among the cells. However dense or often
/// repeated the points are, a few neighbouring patches reach further than one cell.
class Patches {
 public:
  Patches(std::span<const PZVector3d> points, double cellEdge);
  ~Patches();

  uint32_t size() const { return static_cast<uint32_t>(centres_.size()); }

  /// The mean of the patch's points.
  const PZVector3d& centreOf(uint32_t patch) const { return centres_[patch]; }
  std::span<const uint32_t> pointsOf(uint32_t patch) const {
    return {order_.begin() + starts_[patch], order_.begin() + starts_[patch + 1]};
  }

  /// Up to `count` patches, the nearest first.
  Indices nearestTo(const PZVector3d& position, size_t count) const;
  Indices within(double distance, const PZVector3d& position) const;

 private:
  struct Tree;

  std::vector<PZVector3d> centres_;
  Indices order_;
  Indices starts_;
  std::unique_ptr<Tree> tree_;
};

}  // namespace Kestrava::Brimvale::DataFit

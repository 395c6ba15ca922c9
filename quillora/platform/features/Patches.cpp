/*
 * Sorts points by grid cell, so that each patch is a run of `order_` between two neighbouring
 * `starts_`, with its mean in `centres_`. The searches ask a k-d tree over those means and never
 * look at single points.
 */
#include <quillora/platform/features/Patches.h>
#include <quillora/platform/features/Spread.h>

#include <nanoflann.hpp>

namespace Kestrava::Brimvale::DataFit {

/// Also the data source that nanoflann asks, by the names that it gives.
struct Patches::Tree {
  explicit Tree(std::span<const PZVector3d> centres) : centres(centres), index(3, *this) {}

  size_t kdtree_get_point_count() const { return centres.size(); }
  double kdtree_get_pt(uint32_t patch, size_t axis) const { return centres[patch][static_cast<int>(axis)]; }
  bool kdtree_get_bbox(auto&) const { return false; }

  // Must stay ahead of `index`, which reads the centres through `*this`.
  std::span<const PZVector3d> centres;
  nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Tree>, Tree, 3> index;
};

Patches::Patches(std::span<const PZVector3d> points, double cellEdge) {
  std::vector<std::pair<std::array<int64_t, 3>, uint32_t>> cells;
  cells.reserve(points.size());
  // Rounds down, not towards zero: with an edge of 1, -0.5 falls in cell -1 and 0.5 in cell 0.
  const auto cellOf = [cellEdge](double value) { return static_cast<int64_t>(std::floor(value / cellEdge)); };
  for (uint32_t i = 0; i < points.size(); ++i) {
    if (const PZVector3d& p = points[i]; isUsable(p)) cells.push_back({{cellOf(p.x), cellOf(p.y), cellOf(p.z)}, i});
  }
  std::ranges::sort(cells);

  for (uint32_t i = 0; i < cells.size(); ++i) {
    if (i == 0 || cells[i].first != cells[i - 1].first) {
      starts_.push_back(i);
      centres_.emplace_back();
    }
    order_.push_back(cells[i].second);
    // A running mean: in a patch that starts at 5, the point at `i` = 7 is the third and moves the
    // centre by a third.
    centres_.back() += (points[cells[i].second] - centres_.back()) / (i + 1 - starts_.back());
  }
  // Closes the last patch, since `pointsOf` reads one start further.
  starts_.push_back(static_cast<uint32_t>(order_.size()));
  tree_ = std::make_unique<Tree>(centres_);
}

Patches::~Patches() = default;

Indices Patches::nearestTo(const PZVector3d& position, size_t count) const {
  Indices patches(count);
  std::vector<double> squaredDistances(count);
  // Fewer are found when there are fewer patches than `count`.
  patches.resize(tree_->index.knnSearch(position.data(), count, patches.data(), squaredDistances.data()));
  return patches;
}

Indices Patches::within(double distance, const PZVector3d& position) const {
  std::vector<std::pair<uint32_t, double>> found;
  // This metric works in squared distances, the radius included.
  tree_->index.radiusSearch(position.data(), distance * distance, found, {});
  Indices patches;
  for (const auto& [patch, squaredDistance] : found) patches.push_back(patch);
  return patches;
}

}  // namespace Kestrava::Brimvale::DataFit

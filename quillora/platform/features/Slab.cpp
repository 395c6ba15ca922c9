#include <quillora/platform/common/PZPlane.h>
#include <quillora/platform/features/Slab.h>

#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace Kestrava::Brimvale::DataFit {
namespace {

using PointList = std::vector<PZVector3d>;

constexpr size_t SampleSize = 2048;

/// Three points of a plane that has a quarter of the sample are missed once in 3,000 fits.
constexpr int TrialCount = 512;
constexpr int MaxRefinements = 20;

/// Three standard deviations of normal noise, in medians of its size.
constexpr double ReachInMedians = 4.45;

double rankedDistance(const Slab& slab, std::span<const PZVector3d> points, size_t rank) {
  std::vector<double> distances;
  distances.reserve(points.size());
  for (const PZVector3d& point : points) distances.push_back(slab.distanceTo(point));
  std::ranges::nth_element(distances, distances.begin() + static_cast<ptrdiff_t>(rank));
  return distances[rank];
}

/// Without repeats: many copies of one point would lie on every plane through it.
PointList drawSample(std::span<const PZVector3d> points, std::mt19937& random) {
  PointList sample;
  for (size_t i = 0; i < std::min(points.size(), SampleSize); ++i) {
    const PZVector3d& point = points[points.size() > SampleSize ? random() % points.size() : i];
    if (isUsable(point)) sample.push_back(point);
  }
  std::ranges::sort(sample, {}, [](const PZVector3d& p) { return std::tuple(p.x, p.y, p.z); });
  sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
  return sample;
}

/// Tries planes through three points. The one nearest to a quarter of the sample tells the noise, and the one that
/// holds the most within that noise wins.
std::optional<Slab> guessSlab(const PointList& sample, std::mt19937& random) {
  // A quarter of very few points would be little more than the three that made the plane.
  constexpr size_t FewPoints = 24;
  const size_t rank = std::max(sample.size() / 4, std::min(sample.size(), FewPoints) / 2 + 1);

  std::vector<Slab> trials;
  double reach = INFINITY;
  for (int trial = 0; trial < TrialCount; ++trial) {
    std::array<PZVector3d, 3> corners;
    for (PZVector3d& corner : corners) corner = sample[random() % sample.size()];
    const PZVector3d normal = PZPlane(corners[0], corners[1], corners[2]).getNormal();
    if (normal == PZVector3d()) continue;
    trials.push_back({corners[0], normal});
    reach = std::min(reach, 2 * rankedDistance(trials.back(), sample, rank));
  }

  std::optional<Slab> best;
  ptrdiff_t mostHeld = 0;
  for (Slab& slab : trials) {
    slab.reach = std::max(reach, Slab::MinReach);
    const ptrdiff_t held = std::ranges::count_if(sample, [&](const PZVector3d& point) { return slab.holds(point); });
    if (held > mostHeld) best = slab;
    mostHeld = std::max(mostHeld, held);
  }
  return best;
}

}  // namespace

std::optional<Slab> slabThrough(std::span<const PZVector3d> points) {
  Moments moments;
  for (const PZVector3d& point : points) moments.add(point);
  const Spread spread = moments.getSpread();
  if (!(spread.deviations[1] > Slab::MinReach)) return std::nullopt;

  Slab slab{.centre = spread.centre, .normal = spread.axes[0], .breadth = spread.deviations[1]};
  slab.reach = std::max(ReachInMedians * rankedDistance(slab, points, points.size() / 2), Slab::MinReach);
  return slab;
}

std::optional<Slab> findDominantSlab(std::span<const PZVector3d> points) {
  std::mt19937 random;
  const PointList sample = drawSample(points, random);
  std::optional<Slab> slab = sample.size() < 3 ? std::nullopt : guessSlab(sample, random);

  // A slab thinner than the noise is filled evenly, so the next one is thicker, until the noise fits.
  PointList held, heldBefore;
  for (int round = 0; slab && round < MaxRefinements; ++round) {
    heldBefore = std::exchange(held, {});
    std::ranges::copy_if(sample, std::back_inserter(held), [&](const PZVector3d& point) { return slab->holds(point); });
    if (held == heldBefore) break;
    slab = slabThrough(held);
  }
  return slab;
}

}  // namespace Kestrava::Brimvale::DataFit

#include <quillora/platform/features/PlaneFitting.h>
#include <quillora/platform/features/Slab.h>

namespace Kestrava::Brimvale::DataFit {
namespace {

/// So many patches show how the surface leans. It takes more to tell a wall from the chance gaps in one.
constexpr size_t NeighbourCount = 20;
constexpr size_t WideNeighbourCount = 48;

/// Patches this much wider than a slab's reach show the lie of the surface and not that of its noise.
constexpr double PatchEdgeInReaches = 2;

/// The patches of some points, and the tests that compare the surface around each with a plane.
class Surface {
 public:
  Surface(std::span<const PZVector3d> points, const Slab& slab, double angle)
      : points_(points),
        patches_(points, PatchEdgeInReaches * slab.reach),
        maxRise_(angle > 0 && angle < 90 ? std::optional(std::sin(Math::toRadians(angle))) : std::nullopt) {}

  /// The points of the slab, wherever the surface runs along it.
  Indices collect(const Slab& slab) const {
    Indices members;
    for (uint32_t patch = 0; patch < patches_.size(); ++patch) {
      if (touches(patch, slab) && (!maxRise_ || runsAlong(neighboursOf(patch), slab))) take(patch, slab, members);
    }
    return members;
  }

  /// Those of them that can be reached from the seed.
  Indices grow(const Slab& slab, const PZVector3d& seed) const {
    Indices members, queue = patches_.nearestTo(seed, NeighbourCount);
    std::erase_if(queue, [&](uint32_t patch) { return !touches(patch, slab); });
    std::vector<bool> queued(patches_.size());
    for (const uint32_t patch : queue) queued[patch] = true;
    for (size_t next = 0; next < queue.size(); ++next) {
      const Indices neighbours = patches_.nearestTo(patches_.centreOf(queue[next]), WideNeighbourCount);
      if (maxRise_ && !runsAlong(std::span(neighbours).first(std::min(neighbours.size(), NeighbourCount)), slab))
        continue;
      take(queue[next], slab, members);
      if (!isClear(neighbours, slab)) continue;
      for (const uint32_t patch : neighbours) {
        // What lies further away than something off the plane may lie behind it.
        if (!touches(patch, slab)) break;
        if (!queued[patch]) queue.push_back(patch);
        queued[patch] = true;
      }
    }
    return members;
  }

 private:
  Indices neighboursOf(uint32_t patch) const { return patches_.nearestTo(patches_.centreOf(patch), NeighbourCount); }
  double weightOf(uint32_t patch) const { return static_cast<double>(patches_.pointsOf(patch).size()); }

  bool touches(uint32_t patch, const Slab& slab) const {
    return std::ranges::any_of(patches_.pointsOf(patch), [&](uint32_t i) { return slab.holds(points_[i]); });
  }

  void take(uint32_t patch, const Slab& slab, Indices& members) const {
    std::ranges::copy_if(patches_.pointsOf(patch), std::back_inserter(members),
                         [&](uint32_t i) { return slab.holds(points_[i]); });
  }

  bool runsAlong(std::span<const uint32_t> patches, const Slab& slab) const {
    Moments moments;
    for (const uint32_t patch : patches) moments.add(patches_.centreOf(patch), weightOf(patch));
    const Spread spread = moments.getSpread();

    // Far from a scanner the neighbours lie on one scan line, which has a direction but no normal.
    const bool isLine = spread.deviations[1] < spread.deviations[2] / 4;
    const double rise = isLine ? std::abs(spread.axes[2].dot(slab.normal)) : spread.axes[0].cross(slab.normal).length();
    return rise <= *maxRise_;
  }

  /// Whether nothing stands on the plane here. A wall takes a third of the points around its foot.
  bool isClear(const Indices& patches, const Slab& slab) const {
    constexpr double MaxShareOutside = 0.1;
    double all = 0, outside = 0;
    for (const uint32_t patch : patches) {
      all += weightOf(patch);
      if (!slab.holds(patches_.centreOf(patch))) outside += weightOf(patch);
    }
    return outside <= MaxShareOutside * all;
  }

  std::span<const PZVector3d> points_;
  Patches patches_;
  std::optional<double> maxRise_;
};

std::optional<Slab> slabThrough(std::span<const PZVector3d> points, const Indices& members) {
  std::vector<PZVector3d> chosen;
  chosen.reserve(members.size());
  for (const uint32_t i : members) chosen.push_back(points[i]);
  return DataFit::slabThrough(chosen);
}

std::optional<FittedPlane> planeThrough(std::span<const PZVector3d> points, Indices members) {
  const std::optional<Slab> slab = slabThrough(points, members);
  // A noisy line is as thick as it is broad.
  if (!slab || slab->breadth < slab->reach) return std::nullopt;

  std::ranges::sort(members);
  const bool isReversed = (-slab->normal).maxComponent() > slab->normal.maxComponent();
  return FittedPlane{slab->centre, isReversed ? -slab->normal : slab->normal, std::move(members)};
}

/// A built surface is less even as a whole than the noise of any small part of it suggests.
Slab allowingForUnevenness(Slab slab) {
  constexpr double Unevenness = 0.01;
  slab.reach = std::hypot(slab.reach, Unevenness);
  return slab;
}

/// Fits ever more of the points nearest to the seed, until they stretch well beyond their noise.
std::optional<Slab> findSlabAround(std::span<const PZVector3d> points, const PZVector3d& seed) {
  constexpr size_t FirstCount = 256;
  std::vector<PZVector3d> nearest;
  std::ranges::copy_if(points, std::back_inserter(nearest), isUsable);
  for (size_t count = FirstCount;; count *= 2) {
    if (count >= nearest.size()) return findDominantSlab(nearest);
    std::ranges::nth_element(nearest, nearest.begin() + static_cast<ptrdiff_t>(count), {},
                             [&](const PZVector3d& point) { return (point - seed).lengthSquared(); });
    const std::optional<Slab> slab = findDominantSlab(std::span(nearest).first(count));
    if (slab && slab->breadth > 3 * slab->reach) return slab;
  }
}

}  // namespace

std::optional<FittedPlane> fitPlane(std::span<const PZVector3d> points, double angle) {
  const std::optional<Slab> slab = findDominantSlab(points);
  return slab ? planeThrough(points, Surface(points, *slab, angle).collect(*slab)) : std::nullopt;
}

bool verifyPlanarity(std::span<const PZVector3d> points, const FittedPlane& plane, double tolerance) {
  const Slab slab{plane.point, plane.normal, tolerance};
  return 2 * std::ranges::count_if(points, [&](const PZVector3d& p) { return slab.holds(p); }) > std::ssize(points);
}

std::optional<FittedPlane> propagatePlane(std::span<const PZVector3d> points, const PZVector3d& seed, double angle) {
  constexpr int MaxRounds = 12;
  constexpr double MinGrowth = 1.01;
  std::optional<Slab> slab = isUsable(seed) ? findSlabAround(points, seed) : std::nullopt;
  if (!slab) return std::nullopt;

  // The plane of a few points soon leaves the surface. Each round fits it to a wider area, and so gets further.
  const Surface surface(points, allowingForUnevenness(*slab), angle);
  Indices members;
  for (int round = 0; slab && round < MaxRounds; ++round) {
    const auto before = static_cast<double>(members.size());
    members = surface.grow(allowingForUnevenness(*slab), seed);
    if (static_cast<double>(members.size()) <= MinGrowth * before) break;
    slab = slabThrough(points, members);
  }
  return planeThrough(points, std::move(members));
}

}  // namespace Kestrava::Brimvale::DataFit

#include <quillora/platform/features/Segmentation.h>

namespace Kestrava::Brimvale::DataFit {
namespace {

constexpr double MinStep = 0.01;
constexpr double StepInSpacings = 6;

/// Patches this much smaller than a step bound the work in a dense cluster, and barely blur the step.
constexpr double PatchesPerStep = 8;

/// The median distance from a point to the nearest that is not a repeat of it.
double usualSpacing(std::span<const PZVector3d> points) {
  const Patches patches(points, MinStep / PatchesPerStep);
  std::vector<double> spacings;
  for (uint32_t patch = 0; patch < patches.size(); ++patch) {
    const PZVector3d& centre = patches.centreOf(patch);
    spacings.push_back((patches.centreOf(patches.nearestTo(centre, 2).back()) - centre).length());
  }
  if (spacings.empty()) return 0;
  const auto median = spacings.begin() + (std::ssize(spacings) - 1) / 2;
  std::ranges::nth_element(spacings, median);
  return *median;
}

}  // namespace

std::vector<Indices> segmentPoints(std::span<const PZVector3d> points) {
  const double step = std::max(StepInSpacings * usualSpacing(points), MinStep);
  const Patches patches(points, step / PatchesPerStep);

  std::vector<Indices> segments;
  std::vector<bool> reached(patches.size());
  for (uint32_t start = 0; start < patches.size(); ++start) {
    if (reached[start]) continue;
    reached[start] = true;
    Indices& segment = segments.emplace_back();
    for (Indices open{start}; !open.empty();) {
      const uint32_t patch = open.back();
      open.pop_back();
      std::ranges::copy(patches.pointsOf(patch), std::back_inserter(segment));
      for (const uint32_t neighbour : patches.within(step, patches.centreOf(patch))) {
        if (!reached[neighbour]) open.push_back(neighbour);
        reached[neighbour] = true;
      }
    }
    std::ranges::sort(segment);
  }
  std::ranges::sort(segments);
  return segments;
}

}  // namespace Kestrava::Brimvale::DataFit

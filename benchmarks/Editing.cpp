/*
 * Holds reading the hall point by point to at most eight times the cost of `traverse`, and to a
 * bounded peak of memory.
 */
#include "benchmarks/Hall.h"

namespace Kestrava::Bench {
namespace {

/// Reads of every point what a traversal delivers.
void walk(IPZData& data) {
  const PZAutoPtr<APZQuery> query = data.createQuery();
  const std::unique_ptr<IPZPointCollection> points(query->CreatePointCollection(nullptr, 1));
  unsigned long long count = 0;
  double sum = 0;
  for (; points->MoveNext(); ++count) {
    const IPZPointAccessor* point = points->GetCurrentPoint();
    sum += point->GetPosition()[2] + point->GetColor().x + point->GetIntensity();
  }
  keep(&sum);
  require(count == data.getTotalPoints(), "a walk visits every point");
}

const Goal walkGoal("walk", AtMost, 8, [] {
  const auto data = openHall();
  return timeRatio([&] { walk(*data); }, [&] { traverse(*data); });
});

// 128 MiB over 100 million points is about 1.3 bytes a point, so a walk that kept them all would
// miss the limit.
const Goal walkMemoryGoal("walk-memory", AtMost, 128, [] {
  walk(*openHall(LargeHallPoints));
  return peakResidentMiB();
});

}  // namespace
}  // namespace Kestrava::Bench

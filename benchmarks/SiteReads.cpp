#include "benchmarks/Hall.h"

namespace Kestrava::Bench {
namespace {

// A site of scans of 350 containers of one point each, where what a read keeps of each container shows at once. Each
// line gives the growth of the peak over that of the open site, in MiB.
constexpr int SiteScans = 10'000;

PZAutoPtr<IPZData> openSite(int scanCount) {
  PZAutoPtr<IPZData> data(new IPZData(siteOf(scanCount).c_str()));
  require(data->getScanCount() == scanCount, "every scan opens");
  return data;
}

// A walk holds the scan that it stands in; what it has left goes, so the site's size does not count.
const Goal walkSiteMemoryGoal("walk-site-memory", AtMost, 16, [] {
  const auto data = openSite(SiteScans / 10);
  const double opened = peakResidentMiB();
  const PZAutoPtr<APZQuery> query = data->createQuery();
  const std::unique_ptr<IPZPointCollection> points(query->CreatePointCollection(nullptr, 1));
  unsigned long long count = 0;
  for (bool more = points->Reset(); more; more = points->MoveNext()) ++count;
  require(count == data->getTotalPoints(), "a walk visits every point");
  return peakResidentMiB() - opened;
});

// A traversal holds the scans that its next portion of a million points reaches.
const Goal traverseSiteMemoryGoal("traverse-site-memory", AtMost, 64, [] {
  const auto data = openSite(SiteScans);
  const double opened = peakResidentMiB();
  traverse(*data);
  return peakResidentMiB() - opened;
});

// A request of every point holds the directories of the scans and a little for each container, besides its result.
const Goal requestSiteMemoryGoal("request-site-memory", AtMost, 512, [] {
  const auto data = openSite(SiteScans);
  const double opened = peakResidentMiB();
  IPZPointDataBuffer* points = nullptr;
  require(data->getPointDataByPrecision(nullptr, 0, points, 0, nullptr, nullptr, 0, 0, true), "a request succeeds");
  require(points->GetPointCount() == data->getTotalPoints(), "a request delivers every point");
  points->Release();
  return peakResidentMiB() - opened;
});

}  // namespace
}  // namespace Kestrava::Bench

#include "benchmarks/Hall.h"
#include "tests/site/ProjectXml.h"

#include <cstdio>

namespace Kestrava::Bench {
namespace {

using namespace Site;

constexpr int SiteScans = 10'000;

/// All that the reader keeps of a scan, besides its path.
std::string scanContentXml(int index) {
  const std::string name = "Station " + std::to_string(index);
  return placementXml({.translation = {index * 10.0, 0, 0}, .rotation = {0, 0, index % 360 * 1.0}}) +
         "<Color r='0.5' g='0.25' b='1' a='1'/><Visible Value='1'/><Registered Value='1'/><Selected Value='0'/>"
         "<NodeName Value='" +
         name + "'/><Group Value='Floor " + std::to_string(index / 100) + "'/><RelativePath Value='scans\\" + name +
         ".pzs'/><NumPoints Value='1000000'/><HasRGB Value='1'/><HasNormals Value='0'/><HasIntensity Value='1'/>"
         "<NormalizeIntensity Value='1'/><MaxIntensity Value='0.9'/><MinIntensity Value='0.1'/>"
         "<RangeImageWidth Value='10000'/><RangeImageHeight Value='5000'/><IsLidarData Value='0'/>";
}

/// A scan of 350 containers, as a station of the demo has, each with one point: opening reads none.
std::wstring writeStation(const std::filesystem::path& path) {
  std::vector<PZVector3d> points;
  for (int x = 0; x < 35; ++x) {
    for (int y = 0; y < 10; ++y) points.emplace_back(x * 5.0, y * 5.0, 1);
  }
  require(ScanBuilder{.positions = points}.write(path.wstring().c_str()) == PZCode::Ok, "a scan can be written");
  return path.wstring();
}

}  // namespace

std::wstring siteOf(int scanCount, int regionCount) {
  const std::string name = std::to_string(scanCount) + " stations, " + std::to_string(regionCount) + " regions";
  return sharedFile(name + "/site.pzp", [&](const std::wstring& path) {
    std::filesystem::create_directory(std::filesystem::path(path).parent_path());
    const std::filesystem::path station = writeStation(path + L".pzs");
    std::string scans, navigator, statuses, layers, measurements, views;
    for (int i = 0; i < scanCount; ++i) {
      const std::string id = "station-" + std::to_string(i);
      std::filesystem::create_hard_link(station, station.parent_path() / (id + ".pzs"));
      scans += scanXml(id, "D:\\Site\\" + id + ".pzs", scanContentXml(i));
      navigator += "<Scan ID='" + id + "'/>";
      statuses += "<Status ID='" + id + "' Visible='" + std::to_string(i % 2) + "'/>";
    }
    for (int i = 0; i < regionCount; ++i) layers += layerXml("region " + std::to_string(i), i + 1, true, {});
    for (int i = 0; i < scanCount / 2; ++i) {
      measurements +=
          "<qoDistance><Pick1 x='1.5' y='2.25' z='-3'/><Pick2 x='4' y='5' z='6'/><Visible Value='1'/>"
          "<NodeName Value='Distance " +
          std::to_string(i) + "'/><LineColor r='1' g='0.5' b='0'/></qoDistance>\n";
    }
    for (int i = 0; i < 20; ++i) {
      views += tag("ViewState", cameraXml({0, -10, 2}, {i * 10.0, 0, 0}) + tag("ScanLocations", statuses),
                   "ID='view " + std::to_string(i) + "'");
    }
    writeProject(path, scans,
                 geoReferenceXml({1000, 0, 0}) + tag("ProjectNavigator", tag("Scans", navigator)) +
                     segmentListXml(layers) + tag("Measurements", measurements) + tag("ViewStates", views));
  });
}

namespace {

const Goal siteMemoryGoal("site-memory", AtMost, 768, [] {
  const std::wstring path = siteOf(SiteScans);
  const PZAutoPtr<IPZData> data(new IPZData(path.c_str()));
  require(data->getScanCount() == SiteScans && data->getViewStateCount() == 20, "every scan and view state opens");
  return peakResidentMiB();
});

std::wstring viewStatesOf(int count) {
  return sharedFile(std::to_string(count) + "-view states.pzp", [&](const std::wstring& path) {
    std::string views;
    for (int i = 0; i < count; ++i) views += "<ViewState ID='" + std::to_string(i) + "'/>";
    writeProject(path, "", tag("ViewStates", views));
  });
}

Work openingViewStates(int count) {
  return [count, path = viewStatesOf(count)] {
    require(PZAutoPtr<IPZData>(new IPZData(path.c_str()))->getViewStateCount() == count, "every view state opens");
  };
}

// Linear growth gives 10, and a little more, since the lists of the larger side no longer fit the processor's caches;
// a search of the list at each state added gives a hundred times the smaller side's time.
const Goal viewStateScaleGoal("view-state-scale", AtMost, 20,
                              [] { return timeRatio(openingViewStates(100'000), openingViewStates(10'000), 9); });

/// Above the first corner of the site, where its first scans lie, looking down at them; each step is 50 metres along.
std::unique_ptr<PZCameraView> viewOverSite(double step) {
  const PZVector3d eye(-1000 + step * 50, -150, 60);
  return cameraAt(eye, eye + PZVector3d(0, 150, -60));
}

// A view over a long site sees a few scans at each step; what it made for those that it has passed is evicted with
// the cache, so the flight grows no further once the cache is full.
const Goal flightMemoryGoal("flight-memory", AtMost, 64, [] {
  constexpr int Steps = 400;
  const PZAutoPtr<IPZData> data(new IPZData(siteOf(2'000).c_str()));
  const PZAutoPtr<APZQuery> query = data->createQuery();
  query->SetLRUCacheSize(64 << 20);
  std::unique_ptr<PZCameraView> view = viewOverSite(0);
  query->AddView(view.get());
  double early = 0;
  for (int step = 0; step < Steps; ++step) {
    auto next = viewOverSite(step);
    query->ReplaceViewAt(0, next.get());
    view = std::move(next);
    query->Update(true, -1, nullptr, true);
    require(query->IsViewComplete(view.get()), "each step is complete");
    if (step == Steps / 10) early = peakResidentMiB();
  }
  require(query->GetLoadedPointCount(view.get()) > 0 || query->GetEngineValueA() > 0, "the flight sees points");
  return peakResidentMiB() - early;
});

/// Close to the ground at the site's first corner, looking along it: it sees a few containers of the few scans that
/// reach that corner.
std::unique_ptr<PZCameraView> viewIntoCorner(double step) {
  const PZVector3d eye(-1000 + step, -3, 1.5);
  return cameraAt(eye, eye + PZVector3d(0.3, 1, -0.3));
}

/// A query that turns between two views of the site's first corner, so that every update culls.
class Corner {
 public:
  explicit Corner(int scanCount, std::unique_ptr<PZCameraView> (*viewAt)(double) = viewOverSite)
      : data_(new IPZData(siteOf(scanCount).c_str())), query_(data_->createQuery()), views_{viewAt(0), viewAt(0.01)} {
    query_->AddView(views_[0].get());
    for (int round = 0; round < 2; ++round) turn();
  }

  void turn() {
    query_->ReplaceViewAt(0, views_[turn_++ % 2].get());
    query_->Update(true, -1, nullptr, true);
  }

 private:
  PZAutoPtr<IPZData> data_;
  PZAutoPtr<APZQuery> query_;
  std::unique_ptr<PZCameraView> views_[2];
  int turn_ = 0;
};

// The same view over ten times the scans: linear growth gives 10, and culling whole scans by their boxes about 1.
const Goal cullScaleGoal("cull-scale", AtMost, 3, [] {
  Corner large(SiteScans), small(SiteScans / 10);
  return timeRatio([&] { large.turn(); }, [&] { small.turn(); }, 9);
});

// The same over a view that sees so little that what an update costs beyond the scans that it sees shows: when each
// update asked about every scan and told every scan which levels it needed, this view took 4.0 ms an update over
// 10,000 scans and over 1,000 alike; through the crop's tree of the scans' boxes it takes about 0.5 ms, and about 1.
const Goal cullFewScaleGoal("cull-few-scale", AtMost, 3, [] {
  Corner large(SiteScans, viewIntoCorner), small(SiteScans / 10, viewIntoCorner);
  return timeRatio([&] { large.turn(); }, [&] { small.turn(); }, 9);
});

// A box far from every scan is decided by the scans' boxes, without their directories or regions.
const Goal requestFarGoal("request-far", AtMost, 0.05, [] {
  const std::wstring path = siteOf(SiteScans);
  const double low[] = {0, 1e6, 0}, high[] = {1, 1e6 + 1, 1};
  PZBoxSpatialFilter far(low, high);
  // The first request after the open, which finds no directory in memory yet.
  const auto request = [&] {
    const PZAutoPtr<IPZData> opened(new IPZData(path.c_str()));
    IPZPointDataBuffer* points = nullptr;
    const double seconds = secondsOf([&] {
      require(opened->getPointDataByPrecision(nullptr, 0, points, 0, &far, nullptr, PZAttribute::Color, 0, true),
              "a request succeeds");
    });
    require(points->GetPointCount() == 0, "the box selects nothing");
    points->Release();
    return seconds;
  };
  const auto open = [&] {
    return secondsOf([&] {
      require(PZAutoPtr<IPZData>(new IPZData(path.c_str()))->getScanCount() == SiteScans, "every scan opens");
    });
  };
  return medianRatio(request, open, 5);
});

}  // namespace
}  // namespace Kestrava::Bench

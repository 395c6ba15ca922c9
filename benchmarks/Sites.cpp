#include "benchmarks/Bench.h"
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
  const std::string name = std::to_string(scanCount) + " stations, " + std::to_string(regionCount) + " regions.pzp";
  return sharedFile(name, [&](const std::wstring& path) {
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

}  // namespace
}  // namespace Kestrava::Bench

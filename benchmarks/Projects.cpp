/*
 * Checks that the time to open a project grows about in step with its scans. The larger project
 * has four times the scans of the smaller, so linear growth gives 4 and quadratic growth 16,
 * against a limit of 4.6.
 */
#include "benchmarks/Bench.h"
#include "tests/site/ProjectXml.h"

namespace Kestrava::Bench {
namespace {

using namespace Site;

/// Each scan has a file, a place in the navigator and a status in a view state.
std::wstring projectOf(int scanCount) {
  return sharedFile(std::to_string(scanCount) + "-scans.pzp", [&](const std::wstring& path) {
    const PZVector3d points[] = {{0, 0, 0}, {9, 9, 3}};
    const std::filesystem::path first = path + L".pzs";
    require(ScanBuilder{.positions = points}.write(first.wstring().c_str()) == PZCode::Ok, "a scan can be written");

    std::string scans, navigator, statuses;
    for (int i = 0; i < scanCount; ++i) {
      // The count keeps the links of both projects apart in their common folder: "500-0" beside
      // "2000-0".
      const std::string id = std::to_string(scanCount) + "-" + std::to_string(i);
      // All scans are links to one file of two points, so thousands of them take hardly any disk
      // space.
      std::filesystem::create_hard_link(first, first.parent_path() / (id + ".pzs"));
      scans += scanXml(id, "D:\\Site\\" + id + ".pzs", placementXml({.translation = {i * 10.0, 0, 0}}));
      navigator += "<Scan ID='" + id + "'/>";
      statuses += "<Status ID='" + id + "' Visible='1'/>";
    }
    writeProject(path, scans,
                 geoReferenceXml({1000, 0, 0}) + tag("ProjectNavigator", tag("Scans", navigator)) +
                     tag("ViewStates", tag("ViewState", tag("ScanLocations", statuses))));
  });
}

Work opening(int scanCount) {
  // The capture writes the project when the work is created, before any timing.
  return [scanCount, path = projectOf(scanCount)] {
    require(PZAutoPtr<IPZData>(new IPZData(path.c_str()))->getScanCount() == scanCount, "every scan opens");
  };
}

const Goal projectScaleGoal("project-scale", AtMost, 4.6, [] { return timeRatio(opening(2000), opening(500), 9); });

}  // namespace
}  // namespace Kestrava::Bench

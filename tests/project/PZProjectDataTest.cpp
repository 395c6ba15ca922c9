/*
 * Drives a PZProjectData through opening scans, moving its frame and clearing it, and reads the
 * effects back from its camera, limit boxes and scans. Scans reach it as files: a Cloud is written
 * to a temporary folder and openScan has the project open it from there. The frame tests rely on
 * the order of calls, since each geo reference shifts what the calls before it left. Two tests end
 * with clear(), after which the project must be usable as if new.
 */
#include <quillora/project/PZProjectData.h>

#include "tests/support/Cloud.h"

namespace Kestrava::Tests {
namespace {

// The scan count is read before opening and names the file, so a second scan in the same folder
// becomes 1.pzs and leaves 0.pzs alone.
VoxelTreeRunTime* openScan(PZProjectData& project, const TempFolder& folder, const Cloud& cloud) {
  PZCode code = PZCode::Failed;
  const int number = project.getPointCloudProject().getScanCount();
  return project.openScanFile(cloud.write(folder / (std::to_wstring(number) + L".pzs")), code);
}

TEST(ProjectData, FitsTheCameraPlanesToItsScans) {
  // The far plane is the first power of ten above the extent and the near plane a
  // hundred-thousandth of that: 1500 gives 10,000 and 0.1.
  for (const auto& [extent, nearPlane, farPlane] : {std::tuple(900.0, 0.01, 1e3), {1500, 0.1, 1e4}, {20'000, 1, 1e5}}) {
    Cloud cloud;
    cloud.add({0, 0, 0});
    cloud.add({1, extent, 1});
    const TempFolder folder;
    PZProjectData project;
    auto& camera = dynamic_cast<qoQuendaCamera&>(*project.getActiveCamera());
    // These planes match no expected pair, so a pass can come only from opening the scan.
    camera.onLoad({.nearPlane = 5, .farPlane = 50});
    ASSERT_TRUE(openScan(project, folder, cloud));
    EXPECT_DOUBLE_EQ(camera.getSettings().nearPlane, nearPlane);
    EXPECT_DOUBLE_EQ(camera.getSettings().farPlane, farPlane);
  }
}

TEST(ProjectData, MovesItsLimitBoxesAndStartsAfreshWhenCleared) {
  PZProjectData project;
  qoLimitBox& placed = project.addLimitBox();
  placed.onLoad({.visible = true});
  project.addSceneNode(std::make_unique<qoLimitBox>(PZBox({0, 0, 0}, {1, 1, 1})));
  ASSERT_EQ(project.getLimitBoxes().size(), 2u);
  EXPECT_THAT(readLog(), HasSubstr("Adding Node: qoLimitBox"));

  project.setGeoReference({100, 0, 0});
  project.setToGlobalFromWorld(PZTransform::fromPlacement({1, 2, 3}, {0, 0, 90}, {1, 1, 1}));
  project.setGeoReference({NAN, 0, 0});
  project.setGeoReference({0, 30, 0});
  project.setGeoReference({0, 30, 0});
  // The world origin was placed at (1, 2, 3), and under the turn of 90 degrees its shift by 30 in
  // y adds 30 to the global x. The NaN and the repeated reference must add nothing.
  EXPECT_THAT(project.worldToGlobal({}), isNear({31, 2, 3}));
  EXPECT_TRUE(placed.pointInBox({31, 2, 3}));
  EXPECT_FALSE(placed.pointInBox({}));
  EXPECT_THAT(project.getLimitBoxes()[1]->getTranslation(), isNear({-100, -30, 0}));

  project.clear();
  ASSERT_EQ(project.getLimitBoxes().size(), 1u);
  ASSERT_EQ(project.getActiveLimitBox(), project.getLimitBoxes()[0].get());
  EXPECT_EQ(project.getActiveLimitBox()->getTransformedBounds(), PZBox({-5, -5, 0}, {5, 5, 5}));
  // The point lies far outside the bounds of 5, yet passes: the fresh box limits nothing.
  EXPECT_TRUE(project.getActiveLimitBox()->pointInBox({99, 0, 0}));
}

TEST(ProjectData, ConvertsAllScansToATargetSystemOrNone) {
  // The same point in two zones, by cs2cs.
  const PZVector3d inZone32(691'000, 5'335'000, 520), inZone33(244'658.9547, 5'337'511.4034, 520);
  Cloud cloud = Cloud::random(10, PZBox({-9, -9, 0}, {9, 9, 3}));
  cloud.settings.translation = inZone32;
  cloud.settings.coordinateSystem = L"EPSG:25832";
  const TempFolder folder;
  PZProjectData project;
  PointCloudProject& scans = project.getPointCloudProject();
  const VoxelTreeRunTime* scan = openScan(project, folder, cloud);

  ASSERT_EQ(scans.setTargetCoordinateSystem(L"EPSG:25833"), PZCode::Ok);
  project.setGeoReference({0, 0, 500});
  EXPECT_EQ(scans.setTargetCoordinateSystem(L"EPSG:4326"), PZCode::Failed);
  // A scan without a system cannot be converted, so the next target fails for all scans and the
  // first stays at its zone 33 place.
  cloud.settings.coordinateSystem.clear();
  openScan(project, folder, cloud);
  EXPECT_EQ(scans.setTargetCoordinateSystem(L"EPSG:25832"), PZCode::Failed);
  EXPECT_THAT(scan->getTransform().getTranslation(), isNear(inZone33 - PZVector3d(0, 0, 500), 0.001));
  EXPECT_EQ(scans.getTargetCoordinateSystem(), L"EPSG:25833");

  project.clear();
  EXPECT_FALSE(scans.getCoordinateTransformation());
}

}  // namespace

}  // namespace Kestrava::Tests

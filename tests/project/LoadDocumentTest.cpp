/*
 * Writes project files from XML fragments, loads them and checks what arrives. The fragments below
 * are joined into one project with every section, whose values the tests expect again, so a change
 * to one of them changes the expectations too. Some tests open the project as a host does and ask
 * the data object; others call load, which reads the sections into a document and a model that the
 * test can inspect. The later tests cover what outlives a project, coordinate systems and unsound
 * input.
 */
#include <quillora/projectfile/loading/PZProjectIO.h>

#include "tests/support/Projects.h"

namespace Kestrava::Tests {
namespace {

// Visible is 0 and Selected is 1 so that the two cannot be confused, Registered is 2 to show that
// a flag need not be 1, and the number of points does not fit in 32 bits.
const std::string ScanDetails = R"(
  <Translation x='1000' y='2000' z='0.5'/><Rotation z='90'/><Scale x='2' y='2' z='2'/><Color R='1' G='0.5' B='0'/>
  <NodeName Value='North'/><Group Value='Hall'/><Visible Value='0'/><Selected Value='1'/><Registered Value='2'/>
  <NumPoints Value='5000000000'/><HasRGB Value='1'/><HasNormals Value='0'/><MaxIntensity Value='9'/>
  <RangeImageHeight Value='7'/><IsLidarData Value='1'/><LidarClassification Value='9 2  300 6'/>)";

// Attributes that are left out matter as well: the orientation has no y and z and the centre no Y
// and Z, and all of these are expected to be 0.
const std::string Cameras = R"(
  <ActiveViewport><qoArcBallCamera>
    <Orientation x='1' w='2'/><Center X='3'/><Distance Value='4'/><Orthographic Value='2'/><FarPlane Value='50'/>
  </qoArcBallCamera></ActiveViewport>
  <VistrelCamera><Eye Y='5'/><ProjectionType Value='2'/></VistrelCamera>)";

// The width has no value, so its default of 1024 is expected.
const std::string HomeCamera = "<VistrelHomeCamera><Up Z='1'/><topFOV Value='30'/><orthoWidth/></VistrelHomeCamera>";

// The origin is taken off all positions, and m34 then lifts them by 10 along z.
const std::string Settings = R"(
  <GlobalTransformation m11='1' m22='1' m33='1' m44='1' m34='10'/><GeoReference><Origin X='1000' Y='2000'/></GeoReference>
  <GridOrigin><Origin Z='8'/></GridOrigin><CoordLabel><Label X='E' Y='N' Z='H'/></CoordLabel>
  <UnitType Value='19'/><UnitPrecision Value='1'/><AutoUnitAdapt Value='0'/>
  <ShowAnnotations ShowNotes='0'/><ShowMirrorBall Value='1'/><ColorDisplayMode Value='4'/>)";

// Mixes entries that the project has, scan a and region R, with entries it lacks, scan gone and
// region none. The unknown element among the states must be skipped.
const std::string Navigator = R"(
  <ProjectNavigator>
    <States><StateGroup ID='G'><ViewState25D ID='B'/><Other/></StateGroup><ViewState ID='A' Title='View'/></States>
    <Regions Isolated='2'>
      <RegionGroup ID='G' Visible='1'><Region ID='none' Index='9'/></RegionGroup><Region ID='R' IsolateVisible='1'/>
    </Regions>
    <Scans><ScanGroup><Scan ID='gone'/></ScanGroup><Scan ID='a' Visible='1'/></Scans>
  </ProjectNavigator>)";

// The first asset has nothing but a name, so the rest of it must stay at the defaults. The
// identifier of the second is in capitals and braces, while the test looks it up in small letters
// without them.
const std::string Assets = R"(
  <AssetCollection>
    <AssetInfo AssetName='Bare'/>
    <AssetInfo AssetId='{0A1B2C3D-0000-4000-8000-00000000000F}' AssetName='Pump'>
      <AssetBoundingBox sizeX='1' sizeY='2' sizeZ='3'>
        <tform><T x='4'/><R xx='0' xy='-1' yx='1' yy='0'/></tform>
      </AssetBoundingBox>
      <AssetLandingPlane><tform><T z='5'/></tform></AssetLandingPlane>
      <AssetAttachmentPoints><T x='6'/><T y='7'/></AssetAttachmentPoints>
    </AssetInfo>
  </AssetCollection>)";

// The count limits which colours are taken by the number in their names, not how many: 1000 lets
// all three in, 10 only color_00, and a negative count none. The name color_010 means ten, since
// read as octal 8 it would pass a count of 10. One label is declared, so the second is left out.
std::string rampXml(const std::string& name, int count) {
  return tag("ActiveColorRamp", "<Name Value='" + name + "'/>" + tag("NumColors", "", numbers({{"Value", count}})) + R"(
    <Colors><color_010 r='10' t='0.25'/><color_00 r='255' g='128' solid='2' t='0.5'/><color_049 r='49' t='1'/></Colors>
    <NumLabels Value='1'/><Labels><label_00 Value='0.1'/><label_01 Value='7'/></Labels>
    <RangeMin Value='-2'/><RangeMax Value='20'/><Width Value='256'/><IsFixedStyle Value='3'/>)");
}

// A box of one unit whose lower corner lies at the project's origin of 1000, 2000.
std::string limitBoxXml(const std::string& name, bool visible) {
  return tag("LimitBox", cornersXml({{1000, 2000, 0}, {1001, 2001, 1}}, true),
             "NodeName='" + name + "'" + numbers({{"Visible", visible}}));
}

// The model outlives the documents loaded into it, so a test can load several projects in turn and
// see what stays. The constructor writes the scan file that the projects refer to.
class LoadingAProject : public ProjectTest {
 protected:
  LoadingAProject() { writeScan(L"a.pzs"); }

  /// The model takes the records of the scans and the lists that it remembers out of what this returns.
  std::unique_ptr<ProjectDocument> load(const std::string& scans, const std::string& sections) {
    // Each load gets a new file name, so the model does not take it for the document it already
    // has.
    path = writeProject(folder / (std::to_wstring(++loadCount) + L".pzp"), scans, sections);
    PZProjectIO io(path);
    auto document = std::make_unique<ProjectDocument>(&model, path);
    EXPECT_EQ(document->readSections(io), PZCode::Ok);
    return document;
  }

  // Throws if the active camera is of another type, which fails the test. The reference points
  // into the model and is read afresh by each caller.
  const CameraNode& camera() const { return dynamic_cast<qoQuendaCamera&>(*model.getActiveCamera()).getSettings(); }

  // Of the three limit boxes only the second is visible, which is what makes it the active one.
  const std::string everySection =
      Cameras + HomeCamera + Settings + Navigator + Assets + rampXml("Heights", 1000) +
      tag("LimitBoxes", limitBoxXml("first", false) + limitBoxXml("second", true) + limitBoxXml("third", false)) +
      segmentListXml(layerXml("r", 0, true, {}), clipSetXml(clipNodeXml({slabXml({0, 0, 1, 0}, 99)}, true))) +
      "<ViewStates><ViewState/></ViewStates><ViewStates25D><ViewState25D/></ViewStates25D>"
      "<Measurements><qoNote><Position x='1001' y='2002'/></qoNote></Measurements>";
  PZProjectData model;
  int loadCount = 0;
};

TEST_F(LoadingAProject, EverySectionReachesTheHost) {
  const Data data = open(scanXml("a", "a.pzs", ScanDetails), everySection);
  ASSERT_EQ(data->getOpenCode(), PZCode::Ok);
  const PZScanInfo& scan = *data->getScanInfo(0);
  EXPECT_EQ(std::wstring(scan.id) + scan.name + scan.groupName + scan.fileName, L"aNorthHall" + folder / L"a.pzs");
  EXPECT_FALSE(scan.visible);
  // The point 1, 2, 3 is scaled to 2, 4, 6, turned by 90 degrees to -4, 2, 6 and moved to 996,
  // 2002, 6.5. Without the origin that is -4, 2, 6.5, and the global transformation adds 10 to z.
  EXPECT_THAT(request(*data, nullptr, nullptr, false).positions(), ElementsAre(isNear({-4, 2, 16.5})));
  EXPECT_EQ(data->getToGlobalFromWorld().getTranslation(), PZVector3d(0, 0, 10));
  EXPECT_EQ(std::tuple(data->getRegionCount(), data->getClipCount(), data->getViewStateCount()), std::tuple(1, 1, 2));
  // One decimal, as UnitPrecision says, and still millimetres, since AutoUnitAdapt is off.
  EXPECT_EQ(PZUnitService::getAdaptedDisplayStringWithUnit(2, PZUnitService::getUnitPrecision()), L"2000.0 mm");

  PZProjectData& project = *data->getWorldObject();
  EXPECT_EQ(project.getActiveViewport().getPointCloudDisplayType(), 4);
  EXPECT_EQ(project.getActiveColorRamp()->getName(), L"Heights");
  EXPECT_EQ(project.getLimitBoxes().size(), 3u);
  EXPECT_EQ(project.getActiveLimitBox()->getNodeName(), L"second");
  // The box reaches from 0 to 1 in the file, and the global transformation lifts it to between 10
  // and 11. The same point without the lift must lie outside.
  EXPECT_TRUE(project.getActiveLimitBox()->pointInBox({0.5, 0.5, 10.5}));
  EXPECT_FALSE(project.getActiveLimitBox()->pointInBox({0.5, 0.5, 0.5}));
  EXPECT_EQ(project.getDocument()->measurements.notes.size(), 1u);
}

TEST_F(LoadingAProject, TheDocumentHoldsWhatTheModelDoesNotUse) {
  const auto document = load(scanXml("a", "a.pzs", ScanDetails), everySection);
  EXPECT_THAT(document->voxelTrees, IsEmpty()) << "moved, not copied";
  const VoxelTreeNode& scan = model.getDocument()->voxelTrees.at(0);
  // No element says that there are intensities; that is expected although only their maximum is
  // given, with 1 as the minimum.
  EXPECT_TRUE(scan.registered && scan.hasRGB && !scan.hasNormals && scan.hasIntensity && scan.isLidarData);
  EXPECT_EQ(std::tuple(scan.pointCount, scan.minIntensity, scan.maxIntensity, scan.rangeImageHeight, scan.relativePath),
            std::tuple(5'000'000'000u, 1, 9, 7, L"a.pzs"));
  EXPECT_THAT(scan.lidarClasses, ElementsAre(0, 2, 9));
  EXPECT_EQ(document->coordLabelX + document->coordLabelY + document->coordLabelZ, L"ENH");
  EXPECT_EQ(document->gridOrigin, PZVector3d(0, 0, 8));
  // Only ShowNotes is given, so the measurements keep their default of being shown.
  EXPECT_TRUE(document->showMeasurements && !document->showNotes && document->showMirrorBall);

  const ProjectDocument& kept = *model.getDocument();
  EXPECT_EQ(std::tuple(kept.vistrelCamera->eye.y, kept.vistrelCamera->projectionType), std::tuple(5, 2));
  const VistrelHomeCameraRecord& home = *kept.vistrelHomeCamera;
  EXPECT_EQ(std::tuple(home.up.z, home.topFOV, home.bottomFOV, home.orthoWidth), std::tuple(1, 30, 0, 1024));
  // The file has all of these sections, but the document that the model keeps does not hold on to
  // them.
  EXPECT_TRUE(kept.getProjectPath() == path && kept.viewStates.empty() && kept.assets.empty() && !kept.colorRamp);

  // Emptied first, so that view states would show up again if the second load did anything.
  model.getViewStateManager().clearViewStates();
  EXPECT_EQ(model.loadDocument(*document), PZCode::Ok);
  EXPECT_EQ(model.getViewStateManager().getSize(), 0u) << "the same document is not loaded twice";
  // The first path exists but is a scan, and the second has the right ending but no file, so each
  // gives an error of its own.
  ProjectDocument ofAScan(&model, folder / L"a.pzs"), gone(&model, folder / L"none.pzp");
  EXPECT_EQ(model.loadDocument(ofAScan), PZCode::NotAProjectPath);
  EXPECT_EQ(model.loadDocument(gone), PZCode::ScanFilesMissing);
}

TEST_F(LoadingAProject, TheCameraIsRestoredOnlyBesideBothNavigationCameras) {
  load("", Cameras);
  // The home camera is missing here, so the viewport's camera is ignored as well and the defaults
  // stay.
  EXPECT_EQ(camera(), CameraNode());
  load("", Cameras + HomeCamera);
  // The Orthographic value of 2 counts as true, and what the XML leaves out is 0 or the default.
  const CameraNode expected{
      .orientation = {2, {1, 0, 0}}, .center = {3, 0, 0}, .distance = 4, .orthographic = true, .farPlane = 50};
  EXPECT_EQ(camera(), expected);
}

TEST_F(LoadingAProject, TheNavigatorShowsWhatTheEngineKnows) {
  // Replaces the scan before the project is loaded. The tree must show the 1,234 points of this
  // file and not the five billion that the XML claims.
  Cloud::random(1234, {{0, 0, 0}, {1, 1, 1}}).write(folder / L"a.pzs");
  load(scanXml("a", "a.pzs", ScanDetails), everySection);
  const auto& [states, regions, scans] = model.getNavigatorTree().value();
  ASSERT_THAT((std::array{states.children.size(), regions.children.size(), scans.children.size()}), Each(2));
  EXPECT_TRUE(states.children[0].kind == TreeItemKind::Group && states.children[0].children.size() == 1);
  EXPECT_EQ(states.children[0].children[0].id + states.children[1].title, L"BView");

  // The file lists the group first, yet the region comes before it in the tree, and so does the
  // scan below. The states keep the order of the file.
  const RegionTreeItem &region = regions.children[0], &group = regions.children[1];
  EXPECT_TRUE(regions.isolateVisible && region.isolateVisible && !region.visible && group.visible);
  EXPECT_EQ(region.color, PZVector4f(255, 127.5, 0, 255));
  // The group has no layer and gets -1, while the region that the engine does not know keeps the
  // index from the file.
  EXPECT_EQ(std::tuple(group.layerIndex, group.children.at(0).layerIndex), std::tuple(-1, 9));

  const ScanTreeItem& scan = scans.children[0];
  // Visible comes from the navigator's entry here; the details of the scan itself say 0.
  EXPECT_TRUE(!scans.isolateVisible && scan.found && scan.selected && scan.visible);
  EXPECT_EQ(std::tuple(scan.color, scan.fileName, scan.pointCountText),
            std::tuple(region.color, folder / L"a.pzs", L"1,234"));
  // Only the scan inside is missing; the group around it still counts as found.
  EXPECT_TRUE(scans.children[1].found && !scans.children[1].children.at(0).found);
}

TEST_F(LoadingAProject, RampsOutliveTheirProjectAndAreFittedToTheNext) {
  load("", rampXml("Heights", 1000));
  // Stays bound to the first ramp through the loads below, so they must change a ramp of the same
  // name in place and must not remove it when another becomes active.
  const ColorRampNode& ramp = model.getActiveColorRamp()->getSettings();
  EXPECT_THAT(ramp.colors, ElementsAre(FieldsAre(10, 0, 0, false, 0.25), FieldsAre(255, 128, 0, true, 0.5),
                                       FieldsAre(49, 0, 0, false, 1)));
  EXPECT_THAT(ramp.labels, ElementsAre(0.1f));
  EXPECT_EQ(std::tuple(ramp.rangeMin, ramp.rangeMax, ramp.width, ramp.fixedStyle), std::tuple(-2, 20, 256, true));

  load("", rampXml("Heights", 10));
  EXPECT_EQ(ramp.colors.size(), 1u);
  load(scanXml("a", "a.pzs", "<Translation z='-6.2'/>"), rampXml("Other", -5));
  EXPECT_EQ(model.getColorRamps().size(), 2u);
  // The point at z = 3 is moved by -6.2 to -3.2, and the range is widened to whole numbers, -4 to
  // -3.
  EXPECT_EQ(std::tuple(ramp.rangeMin, ramp.rangeMax), std::tuple(-4, -3));
  EXPECT_THAT(model.getActiveColorRamp()->getSettings().colors, IsEmpty());
}

TEST_F(LoadingAProject, AssetsOutliveIt) {
  PZAssetCollection original = PZAssetCollection::CreateCollection(*open("", Assets));
  // The copy must survive both the data it was read from, which is gone after the line above, and
  // the original, which the next line replaces with an empty collection.
  const PZAssetCollection assets = original;
  original = PZAssetCollection::CreateCollection(*Data(new IPZData(L"none")));
  EXPECT_TRUE(original.begin() == original.end() && assets.find(PZUUID()) == assets.end());

  ASSERT_EQ(assets.size(), 2u);
  EXPECT_EQ(assets[0], PZAssetInfo{.name = "Bare"});
  const auto pump = assets.find(PZUUID("0a1b2c3d-0000-4000-8000-00000000000f"));
  ASSERT_EQ(pump, ++assets.begin());
  // The second vector is the first column of the rotation, xx, yx and the absent zx, which gives
  // 0, 1, 0.
  EXPECT_EQ(pump->boundingBox, (PZAssetFrame{{4, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(pump->boundingBoxSize, PZVector3d(1, 2, 3));
  EXPECT_EQ(pump->landingPlane, (PZAssetFrame{.origin = {0, 0, 5}}));
  EXPECT_THAT(std::span(pump->attachmentPoints), ElementsAre(PZVector3d(6, 0, 0), PZVector3d(0, 7, 0)));
}

TEST_F(LoadingAProject, ScansAreMovedToItsCoordinateSystem) {
  Cloud cloud{.settings = {.coordinateSystem = L"EPSG:25832"}};
  cloud.add({0, 0, 0});
  cloud.write(folder / L"a.pzs");
  // Gives the lowest x of a single point placed at 500000, 5400000, as seen in the coordinate
  // system of the project.
  const auto eastingIn = [&](const std::string& system) {
    const std::string scan = scanXml("a", "a.pzs", "<Translation x='500000' y='5400000'/>");
    return open(scan, "<CoordinateSystem Value='" + system + "'/>")->extents().getMin().x;
  };
  EXPECT_NEAR(eastingIn("EPSG:4647"), 32'500'000, 1e-3) << "the same grid with its zone in front";
  // With an unknown system nothing can be converted, so the scan stays where its translation puts
  // it.
  EXPECT_EQ(eastingIn("no such system"), 500'000);
}

TEST_F(LoadingAProject, MeasurementsAreMovedWithTheScans) {
  Cloud cloud{.settings = {.coordinateSystem = L"EPSG:25832"}};
  cloud.add({0, 0, 0});
  cloud.write(folder / L"a.pzs");
  model.loadDocument(*load(scanXml("a", "a.pzs", "<Translation x='500000' y='5400000'/>"), R"(
    <CoordinateSystem Value="EPSG:4647"/>
    <Measurements><qoDistance><Pick1 x="500000" y="5400000"/><Pick2 x="500006" y="5400008"/></qoDistance></Measurements>)"));
  ASSERT_THAT(model.getMeasurements(), SizeIs(1));
  // The anchor is the middle of the two picks, 500003, 5400004, and gets the same 32 in front as
  // the scans.
  EXPECT_THAT(model.getMeasurements()[0]->getAnchorPosition(), isNear({32'500'003, 5'400'004, 0}, 1e-3));
}

TEST_F(LoadingAProject, UnsoundSectionsLeaveTheDefaults) {
  // Sections without content, a count of colours without colours, an origin that is not a number,
  // and a matrix that lacks most of its diagonal. Its shift of 5 along x must not show in the
  // point below.
  const std::string hollow = R"(
    <ActiveViewport/><ActiveColorRamp><NumColors Value='3'/><NumLabels Value='3'/></ActiveColorRamp><CoordLabel/>
    <GridOrigin/><VistrelCamera/><VistrelHomeCamera/><ProjectNavigator/><PreviewImage ImageSize='9'/>
    <GeoReference><Origin X='nan'/></GeoReference><GlobalTransformation m11='1' m14='5'/>)";
  for (const auto& [before, extra] : {std::pair("<Face", "<Face/>"), std::pair("<Vertex", "<Vertex/>")}) {
    std::string boxes = limitBoxXml("sound", true) + limitBoxXml("one too many", true);
    // Searching from the end puts the extra element into the last box, so the first one remains
    // sound.
    boxes.insert(boxes.rfind(before), extra);
    const Data data = open(scanXml("a", "a.pzs", "<Scale/>"), hollow + tag("LimitBoxes", boxes));
    EXPECT_THAT(request(*data).positions(), ElementsAre(isNear({1, 2, 3})));
    EXPECT_STREQ(data->getScanInfo(0)->name, L"VoxelTreeRunTime");
    // One unsound box discards the whole list, the sound one included.
    EXPECT_THAT(data->getWorldObject()->getDocument()->limitBoxes, IsEmpty());
  }
}

TEST_F(LoadingAProject, AbsurdPlacementsHarmNothing) {
  const std::string regions = segmentListXml(layerXml("r", 1, false, TreeXml::leaf(octreeXml({}, 8, 2, {1, 2}))));
  // In turn an overflow, an infinite angle, a huge scale and one that is almost zero. The point
  // must still be delivered and the traversal must end; where the point lies is not checked.
  for (const char* placement : {"<Translation x='1e308' z='-1e308'/>", "<Rotation x='inf'/>",
                                "<Scale x='1e100' y='1e100' z='1e100'/>", "<Scale x='1e-90' y='1' z='1'/>"}) {
    const Data data = open(scanXml("a", "a.pzs", placement), regions + rampXml("r", 1));
    EXPECT_EQ(request(*data, nullptr, nullptr, false)->GetPointCount(), 1u) << placement;
    EXPECT_LE(traverse(*data, 10, nullptr, 5).size(), 1u);
  }
}

}  // namespace
}  // namespace Kestrava::Tests

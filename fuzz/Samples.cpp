/*
 * Provides the project XML and the two scans that the fuzzers of project files share. projectXml
 * wraps sections in a project that names a.pzs and b.pzs, sampleSections makes such sections, and
 * useProject writes both scans on its first call, then saves each input beside them and passes it
 * to useAsHost. The scan names tie the files, the node list and the selections together, so they
 * have to change together.
 */
#include "fuzz/Samples.h"

#include "fuzz/Host.h"
#include "tests/site/ProjectXml.h"

#include <mutex>
#include <random>

namespace Kestrava::Fuzz {

using namespace Site;

namespace {

/// What is only read when it holds particular values, which a sample made from the schema does not.
const char* const RareSections[] = {
    "<GeoReference><Origin X='1' Y='2'/></GeoReference><GlobalTransformation m11='1' m22='1' m33='1' m44='1' m34='9'/>",
    "<CoordinateSystem Value='EPSG:25833'/>",
    "<!-- a -- b --><ViewStates><ViewState><Camera><Eye x='1' y='2'/></Camera></ViewState></ViewStates>",
    R"(<ProjectNavigator><Regions><RegionGroup ID='g'><Region ID='r' Index='1'/></RegionGroup></Regions>
       </ProjectNavigator>)",
    R"(<Measurements><SinglePointMeasurement><Pick1 x='1'><Position EndPointType='ENDPOINT_TYPE_CYLINDER'>
       <CylinderEndPoint><Cylinder radius='1' length='8' CenterX='4' AxisZ='1'><FEQualityMetric><R xx='1'/>
       </FEQualityMetric></Cylinder></CylinderEndPoint></Position></Pick1></SinglePointMeasurement></Measurements>)"};

}  // namespace

void writeSampleScan(const std::string& name, bool isLidar, double reach) {
  constexpr size_t Count = 24;
  // Seeded by default, so each call draws the same numbers and the seeds can be reproduced.
  std::mt19937 random;
  std::uniform_real_distribution along(-reach, reach);
  std::vector<PZVector3d> positions;
  std::vector<uint16_t> segmentIds;
  for (size_t i = 0; i < Count; ++i) {
    // Height gets a tenth of the reach, which makes the cloud flat: with a reach of 2.5, x and y
    // lie within 2.5 of 0 and z within 0.25.
    positions.push_back({along(random), along(random), along(random) / 10});
    segmentIds.push_back(i % 3);
  }
  const std::vector<PZVector4b> colors(Count, {1, 2, 3, 255});
  const std::vector<PZVector3f> normals(Count, {0, 0, 1});
  // One array serves as intensities, classifications and preview; a scan that is not lidar gets an
  // empty span of classifications.
  const std::vector<uint8_t> bytes(Count, 2);
  const std::vector<double> timeStamps(Count, 1);
  const ScanBuilder scan{.positions = positions,
                         .colors = colors,
                         .intensities = bytes,
                         .normals = normals,
                         .classifications = std::span(bytes).first(isLidar ? Count : 0),
                         .segmentIds = segmentIds,
                         .timeStamps = timeStamps,
                         .isLidar = isLidar,
                         .id = PZString(name.c_str()).wide(),
                         .coordinateSystem = L"EPSG:25832",
                         .preview = bytes};
  require(scan.write(pathOf(name).c_str()) == PZCode::Ok, "a sample scan can be written");
}

std::string projectXml(const std::string& sections) {
  // b.pzs is declared as lidar to match how useProject writes it, and its classifications include
  // 2, the value that writeSampleScan gives each lidar point.
  const std::string scans =
      scanXml("a.pzs", "a.pzs", placementXml({.translation = {1, 0, 0}, .rotation = {0, 0, 30}})) +
      scanXml("b.pzs", "b.pzs", "<IsLidarData Value='1'/><LidarClassification Value='2 24'/>");
  return tag("Kestrava", tag("Nodes", scans) + sections, "Version='1.0'");
}

std::vector<std::string> sampleSections() {
  const PZBox box({-1, -1, -1}, {2, 2, 2});
  const std::string slab = slabXml({0, 0, 1, 0}, 0.1, treesXml({"a.pzs"})), rectangle = rectangleXml(box),
                    lasso = lassoXml({{{{0, 0}, {3, 0}, {0, 3}}}}, -1, 1);
  std::vector<std::string> sections(std::begin(RareSections), std::end(RareSections));
  for (const std::string& selection : {slab, multiXml(rectangle), multiXml(lasso), spheresXml({{0, 0, 0, 2}}),
                                       octreeXml({-4, -4, -4}, 8, 2, {1, 7, 56, 63})}) {
    // Each selection is used alone and paired with the slab. Five selections give ten sections
    // here; with the five rare ones and six from the loop below, the list has 21.
    const TreeXml leaf = TreeXml::leaf(selection), pair = TreeXml::combined(1, leaf, TreeXml::leaf(slab));
    sections.push_back(segmentListXml(layerXml("One", 1, true, pair) + layerXml("Two", 2, false, leaf)));
    sections.push_back(segmentListXml("", "", leaf));
  }
  for (const std::string& selection : {slab, rectangle, lasso}) {
    const std::string clips = clipSetXml(clipNodeXml({selection}, true, {"b.pzs"}, {planesXml({{1, 0, 0, 1}})}));
    const std::string view = cameraXml({5, 5, 5}, {0, 0, 0}) + tag("LimitBox", cornersXml(box)) +
                             tag("ClippingBoundaries", clips) +
                             tag("ScanLocations", "<Status ID='a.pzs' Visible='0'/>");
    // The same clips go into a segment list and into a view state, whose filters useAsHost puts to
    // use.
    sections.push_back(segmentListXml("", clips));
    sections.push_back(tag("ViewStates", tag("ViewState", view, "ID='view'")));
  }
  return sections;
}

void useProject(std::string_view archive) {
  static std::once_flag once;
  std::call_once(once, [] {
    writeSampleScan("a.pzs", false, 2.5);
    writeSampleScan("b.pzs", true, 4);
  });
  // No edits here: the scans are written only once per process, so a change to them would carry
  // over into later inputs.
  useAsHost(writeFile("site.pzp", archive));
}

}  // namespace Kestrava::Fuzz

/*
 * Compares the ids that the reader returns under layers, clips and deletions with those found by
 * brute force over the same points. Each selection exists twice, as XML and as a predicate on the
 * offset d from C, and the two must change together. The fixture writes two scans, open writes a
 * project around them and loads it, and idsWhere works out the expected ids from the clouds in
 * memory. Each open replaces data, so later checks concern the latest project.
 */
#include <quillora/project/ClipWriter.h>
#include <quillora/projectfile/elements/RootElements.h>
#include <quillora/projectfile/loading/selection/ClipBuilders.h>
#include <quillora/projectfile/loading/selection/ProjectSegments.h>
#include <quillora/projectfile/reader/CpzpDocument.h>
#include <quillora/projectfile/reader/CpzpParser.h>
#include <quillora/sdk/filters/ClipFilter.h>

#include "tests/support/Projects.h"
#include "tests/support/Xml.h"

namespace Kestrava::Tests {
namespace {

/// By hand: whether something holds for the point at `d` from the site's centre, in the scan with this id.
using Rule = std::function<bool(const PZVector3d& d, const std::wstring& scanId)>;

// At 5.4 million a float moves in steps of 0.5, so coordinates have to stay in double precision
// until C is taken off.
const PZVector3d C(512'345.67891, 5'412'345.67812, 312.00034);
const PZBox Box(C - PZVector3d(7, 6, 4), C + PZVector3d(3, 5, 9));

const std::string Rectangle = rectangleXml(Box);
bool inRectangle(const PZVector3d& d) { return Box.contains(C + d); }

// The plane lies at d.x = 1 and its normal has length 2, so it must be normalised before the 3
// applies: d.x = 3 is inside at distance 2, though the raw plane value is 4.
const std::string Slab = slabXml({2, 0, 0, -2 * (C.x + 1)}, 3);
bool inSlab(const PZVector3d& d) { return std::abs(d.x - 1) < 3; }

const PZVector2d C2(C.x, C.y);
const std::string Lasso =
    lassoXml({{C2, C2 + PZVector2d(8, 0), C2 + PZVector2d(0, 8)}, {C2, C2 - PZVector2d(0, 8), C2 - PZVector2d(8, 0)}},
             C.z - 1, C.z + 9);
// The product picks the two quadrants where both offsets share a sign, the sum cuts them at the
// slanted edges: (3, 4) gives 12 and 7 and is inside, (-3, 4) gives -12 and is outside.
bool inLasso(const PZVector3d& d) { return d.x * d.y > 0 && std::abs(d.x + d.y) < 8 && d.z > -1 && d.z < 9; }

const std::string NorthHalf = planesXml({{0, 1, 0, -C.y}});

PointCloudSegmentsNode recordOf(const std::string& segmentList) {
  CpzpDocument document;
  EXPECT_TRUE(parseText(CpzpParser(), tag("Kestrava", segmentList), document));
  return readSegments(document.GetKestrava()->GetPointCloudSegmentList());
}

/// Two scans over the same place, one of each kind, under a geo-reference and a global transform.
class RegionsAndClips : public ProjectTest {
 protected:
  RegionsAndClips() {
    clouds[0].settings.id = L"a";
    clouds[1].settings.id = L"b";
    clouds[1].firstId = 4000;
    // Moves by the same 4000 as firstId, the size of the first cloud, so that no id occurs in both
    // scans.
    for (double& id : clouds[1].timeStamps) id += 4000;
    for (const Cloud& cloud : clouds) cloud.write(folder / (cloud.settings.id + L".pzs"));
  }

  void open(const std::string& segmentList, bool lightWeight = false, bool ignoreClip = false) {
    const std::string scans = scanXml("a", "a.pzs", placementXml(clouds[0].settings)) +
                              scanXml("b", "b.pzs", placementXml(clouds[1].settings));
    // A quarter turn about z with a shift of 10. No predicate accounts for it: selections apply in
    // the coordinates that the scans' own placements give.
    const std::string turned = "<GlobalTransformation m12='-1' m21='1' m33='1' m44='1' m14='10'/>";
    data = new IPZData(writeProject(path, scans, segmentList + geoReferenceXml(C) + turned).c_str(), nullptr,
                       lightWeight, ignoreClip);
  }

  // Positions are stored in each scan's own frame, so the placement comes before C is subtracted.
  // Ids of a precede those of b.
  std::vector<int> idsWhere(const Rule& rule) const {
    std::vector<int> ids;
    for (const Cloud& cloud : clouds) {
      const PZTransform placement = cloud.placement();
      std::ranges::copy(
          cloud.idsWhere([&](size_t i) { return rule(placement * cloud.positions[i] - C, cloud.settings.id); }),
          std::back_inserter(ids));
    }
    return ids;
  }

  Cloud clouds[2] = {Cloud::placed(4000, false), Cloud::placed(1000, true)};
  Data data;
};

TEST_F(RegionsAndClips, EachKindOfSelectionOwnsWhatBruteForceFinds) {
  const auto leaf = TreeXml::leaf;
  // Leads from site coordinates into the selection's own frame: offset d becomes (d.y, -d.x, d.z).
  // The box from (0, 1, -9) to (4, 9, 9) thus covers d.y from 0 to 4 and d.x from -9 to -1.
  const std::string shifted =
      tag("GlobalTransform", "",
          numbers({{"m12", 1}, {"m21", -1}, {"m33", 1}, {"m44", 1}, {"m14", -C.y}, {"m24", C.x}, {"m34", -C.z}}));
  const std::string limited = "<LimitBoxEnabled Value='1'/>" + tag("LimitBoxPlanes", NorthHalf);
  const std::string clipped = tag("ClipFilters", tag("MultiSpatialFilter", clipSetXml(clipNodeXml({Slab}, false))));

  // In combined, 0 is intersection, 1 union and 2 difference, first operand minus second. A
  // missing second operand takes nothing away, a singular transform is passed over, and limit
  // planes cut only when enabled. Limits come after inversion.
  const std::tuple<const char*, TreeXml, Rule> cases[] = {
      {"rectangle", leaf(Rectangle), [](auto& d, auto&) { return inRectangle(d); }},
      {"lasso", leaf(Lasso), [](auto& d, auto&) { return inLasso(d); }},
      {"slab", leaf(Slab), [](auto& d, auto&) { return inSlab(d); }},
      {"spheres", leaf(spheresXml({{C, 5}, {C + PZVector3d(8, 4, 0), 2}})),
       [](auto& d, auto&) { return d.length() < 5 || (d - PZVector3d(8, 4, 0)).length() < 2; }},
      {"octree", leaf(octreeXml(C - PZVector3d(16, 16, 16), 32, 2, {49, 56, 56, 7, 4000})),
       [](auto& d, auto&) {
         // Two levels split the cube of 32 into 64 cells of size 8, numbered by interleaved bits
         // with x lowest. 49 is 110 001 in binary, so x = 1, y = 2, z = 2, the cell with its
         // corner at d = (-8, 0, 0); 56 starts at (0, 0, 0) and 7 at (-8, -8, -8). The repeated 56
         // and the 4000, beyond cell 63, add nothing.
         return PZBox({-8, 0, 0}, {8, 8, 8}).contains(d) || PZBox({-8, -8, -8}, {0, 0, 0}).contains(d);
       }},
      {"inverted octree of no cells",
       leaf(tag("OctreeSelection", tag("CommonProperties", "<Inverted Value='1'/>") + "<OctreeInfo Size='32'/>")),
       [](auto&, auto&) { return true; }},
      {"inverted, then limited", leaf(rectangleXml(Box, "<Inverted Value='1'/>" + limited)),
       [](auto& d, auto&) { return !inRectangle(d) && d.y > 0; }},
      {"limit box off", leaf(rectangleXml(Box, tag("LimitBoxPlanes", NorthHalf))),
       [](auto& d, auto&) { return inRectangle(d); }},
      {"clipped", leaf(rectangleXml(Box, clipped)), [](auto& d, auto&) { return inRectangle(d) && !inSlab(d); }},
      {"own transform", leaf(rectangleXml({{0, 1, -9}, {4, 9, 9}}, shifted)),
       [](auto& d, auto&) { return PZBox({-9, 0, -9}, {-1, 4, 9}).contains(d); }},
      {"singular transform", leaf(rectangleXml(Box, "<GlobalTransform m11='1'/>")),
       [](auto& d, auto&) { return inRectangle(d); }},
      {"multi", leaf(multiXml(Lasso + multiXml(Slab, tag("TreeLists", treesXml({"b"}))))),
       [](auto& d, auto& id) { return inLasso(d) || (id == L"b" && inSlab(d)); }},
      {"intersection", TreeXml::combined(0, leaf(Rectangle), leaf(Slab)),
       [](auto& d, auto&) { return inRectangle(d) && inSlab(d); }},
      {"difference", TreeXml::combined(2, TreeXml::combined(1, leaf(Rectangle), leaf(Slab)), leaf(Lasso)),
       [](auto& d, auto&) { return (inRectangle(d) || inSlab(d)) && !inLasso(d); }},
      {"missing operand", TreeXml::combined(2, leaf(Slab), leaf("")), [](auto& d, auto&) { return inSlab(d); }}};
  for (const auto& [name, tree, rule] : cases) {
    open(segmentListXml(layerXml("region", 5, true, tree)));
    data->isolateRegion(5);
    // Without this, a rule that matches nothing would agree with a selection that owns nothing.
    ASSERT_GT(idsWhere(rule).size(), 100u) << name;
    EXPECT_EQ(request(*data).ids(), idsWhere(rule)) << name;
  }
}

TEST_F(RegionsAndClips, ClipsKeepWhatBruteForceKeeps) {
  const std::string keepBox = clipNodeXml({Rectangle}, true), keepSlabInB = clipNodeXml({Slab}, true, {"b"});
  // A node that names scans takes no part for the others: in the union, a is kept only inside the
  // box, but with the slab node alone all of a is kept. Planes belong to the selection at the same
  // position, so here they cut the slab and leave the lasso whole.
  const std::tuple<const char*, std::string, Rule> cases[] = {
      {"outside, cut by its planes", clipSetXml(clipNodeXml({Lasso, Slab}, false, {}, {"", NorthHalf})),
       [](auto& d, auto&) { return !inLasso(d) && !(inSlab(d) && d.y > 0); }},
      {"inside of two", clipSetXml(clipNodeXml({Rectangle, Slab}, true)),
       [](auto& d, auto&) { return inRectangle(d) && inSlab(d); }},
      {"intersection", clipSetXml(keepBox + keepSlabInB, 0),
       [](auto& d, auto& id) { return inRectangle(d) && (id == L"a" || inSlab(d)); }},
      {"union", clipSetXml(keepBox + keepSlabInB, 1),
       [](auto& d, auto& id) { return inRectangle(d) || (id == L"b" && inSlab(d)); }},
      {"union for one scan", clipSetXml(keepSlabInB, 1), [](auto& d, auto& id) { return id == L"a" || inSlab(d); }},
      {"difference", clipSetXml(keepBox + keepSlabInB, 2),
       [](auto& d, auto& id) { return inRectangle(d) && !(id == L"b" && inSlab(d)); }}};
  for (const auto& [name, clipSet, rule] : cases) {
    open(segmentListXml("", clipSet));
    EXPECT_EQ(request(*data).ids(), idsWhere(rule)) << name;
    EXPECT_EQ(traverse(*data, 500), idsWhere(rule)) << name;
    EXPECT_EQ(data->getPointCountTraversal(nullptr, 0, nullptr, 0), idsWhere(rule).size()) << name;
  }
}

TEST_F(RegionsAndClips, TheLastLayerWinsDeletionBeatsAllAndTheFlagsSwitchThemOff) {
  const std::string xml = segmentListXml(
      layerXml("hidden", 1, false, TreeXml::leaf(Rectangle)) + layerXml("shown", 2, true, TreeXml::leaf(Slab)),
      clipSetXml(clipNodeXml({slabXml({0, 1, 0, -C.y}, 4)}, true)), TreeXml::leaf(Lasso));
  // The later layer owns the overlap: (1, -1, 0) is in both rectangle and slab and is shown, (-4,
  // 1, 0) is in the rectangle alone and hidden, (1, 1, 0) is in the lasso and gone.
  const auto isShown = [](const PZVector3d& d) { return !inLasso(d) && (inSlab(d) || !inRectangle(d)); };

  open(xml);
  EXPECT_EQ(data->getClipCount(), 1);
  EXPECT_EQ(request(*data).ids(), idsWhere([&](auto& d, auto&) { return isShown(d) && std::abs(d.y) < 4; }));
  // With the last argument false, layers and clips hide nothing, but deleted points stay out.
  EXPECT_EQ(request(*data, nullptr, nullptr, false).ids(), idsWhere([](auto& d, auto&) { return !inLasso(d); }));
  open(xml, false, true);
  EXPECT_FALSE(data->isClipInfoAvailable());
  EXPECT_EQ(request(*data).ids(), idsWhere([&](auto& d, auto&) { return isShown(d); }));
  // Light-weight loading still lists both regions but applies no layer, clip or deletion, so all
  // 5000 points return.
  open(xml, true);
  EXPECT_EQ(request(*data)->GetPointCount(), 5000u);
  EXPECT_EQ(data->getRegionCount(), 2);
}

TEST_F(RegionsAndClips, ACollectionWalksWhatIsShownAndNeverRemovesTheRest) {
  open(segmentListXml(layerXml("hidden", 1, false, TreeXml::leaf(Rectangle)), clipSetXml(clipNodeXml({Slab}, true)),
                      TreeXml::leaf(Lasso)));
  const PZAutoPtr<APZQuery> query = data->createQuery();
  // The walk meets only what is shown: inside the slab, outside the hidden rectangle and not
  // deleted by the lasso.
  const std::unique_ptr<IPZPointCollection> points(query->CreatePointCollection(nullptr, 1));
  while (points->MoveNext()) points->GetCurrentPoint()->SetFiltered(true);
  EXPECT_TRUE(points->Commit());
  EXPECT_TRUE(points->IsDone()) << "no point is left to go to";

  const Rule isKept = [](auto& d, auto&) { return inRectangle(d) || !inSlab(d) || inLasso(d); };
  // Opened without segments, so a point missing now has left the scan itself and is not merely
  // hidden.
  open("");
  EXPECT_EQ(request(*data).ids(), idsWhere(isKept));
}

TEST_F(RegionsAndClips, AHostLearnsOfEachRegion) {
  std::string layers = layerXml("first", 7, true, TreeXml::leaf(multiXml(Rectangle)));
  layers +=
      layerXml("all of b", 3, true, TreeXml::leaf(spheresXml({{C, 99}}, tag("TreeLists", treesXml({"b", "gone"})))));
  // Makes 62 layers with the two above. Positions 60 and 61 hold hidden slabs, so the count would
  // fall below 5000 if they owned points.
  for (int i = 2; i < 62; ++i) layers += layerXml("late", 100 + i, false, i < 60 ? TreeXml() : TreeXml::leaf(Slab));
  open(segmentListXml(layers));
  EXPECT_EQ(request(*data)->GetPointCount(), 5000u) << "layers past the 60th own no points";

  const PZRegionInfo& info = *data->getRegionInfo(3);
  EXPECT_EQ(&info, data->getRegionInfoAt(1));
  EXPECT_STREQ(info.name, L"all of b");
  EXPECT_EQ(std::tuple(info.red, info.green, info.present), std::tuple(255, 127.5, true));
  EXPECT_TRUE(data->isolateRegion(7) && !info.visible);

  wchar_t* ids = nullptr;
  // Each id in the returned buffer ends with a bar, and the caller releases the buffer. Layer 7
  // names no scans, so both count.
  EXPECT_EQ(data->getScansByRegionId(7, &ids), 2);
  EXPECT_STREQ(ids, L"a|b|");
  PZDelBuffer(ids);
  EXPECT_EQ(data->getScansByRegionId(8, &ids), 0);

  // Region indices start at 1, so the layer at position 1 gives 2 for b, which it owns entirely.
  // The rectangle owns just part of a, so no single index fits and the answer is -1.
  EXPECT_EQ(data->getScan(0).GetRegionIndex(), -1);
  EXPECT_EQ(data->getScan(1).GetRegionIndex(), 2);
  EXPECT_EQ(data->getScan(1).GetVoxel(0).GetRegionIndex(), 2);
  EXPECT_NEAR(data->getRegionSelectionVolume(0, 0, 1, 1), -9, 1e-9);
  for (const auto [a, b, c, d] : {std::array{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 5}, {-1, 0, 0, 0}}) {
    EXPECT_EQ(data->getRegionSelectionVolume(a, b, c, d), 0);
  }
}

TEST_F(RegionsAndClips, ASelectionWithoutSoundGeometryIsDropped) {
  const auto octree = [](const std::string& attributes) {
    return tag("OctreeSelection", "<OctreeInfo Size='1e9' Data='eJw=' " + attributes + "/>");
  };
  // An inverted rectangle without a volume must not turn into everything, as the inverted octree
  // of no cells does. The lasso's second volume has a single plane, and the slab's normal is null.
  for (const std::string& broken :
       {tag("RectangleSelection", "<CommonProperties><Inverted Value='1'/></CommonProperties>"),
        tag("LassoSelection",
            tag("VolumeInfo", tag("VolumeLists", "<Volume/>" + tag("Volume", tag("Planes", NorthHalf))))),
        tag("PlaneSelection", ""), tag("SphereSelection", "<SphereInfo/>"), tag("MultiSelection", ""),
        slabXml({0, 0, 0, 0}, 1), octree("ElementNumber='-1'"), octree("ElementNumber='2000000000'"),
        octree("ElementNumber='3' MaxDepth='40'"), octree("ElementNumber='3'")}) {
    // Serves both as a clip that removes its inside and as the deletion, so points wrongly covered
    // would lower the count.
    open(segmentListXml("<Layer/>", clipSetXml("<ClipNode/>" + clipNodeXml({broken}, false)), TreeXml::leaf(broken)));
    EXPECT_EQ(request(*data)->GetPointCount(), 5000u) << broken;
  }
}

TEST(ClipSet, SurvivesSavingAndBecomesAFilter) {
  const std::string nodes = clipNodeXml({Rectangle}, true) + clipNodeXml({Lasso, Slab}, false, {"a"}, {"", NorthHalf});
  CpzpClippingBoundaries element;
  writeClipSet(recordOf(segmentListXml("", clipSetXml(nodes, 1))).clipManager, element);
  const ClipManagerNode saved = buildClipSet(&element);
  EXPECT_EQ(saved.operationFlag, 1);
  EXPECT_THAT(saved.nodes.at(1).scanIds, ElementsAre(L"a"));

  const auto filter = makeClipFilter(saved, PZTransform::fromTranslation(-C));
  for (const PZVector3d& d : Cloud::random(1000, {{-9, -9, -5}, {9, 9, 5}}).positions) {
    // The uneven shift keeps round coordinates off the faces, where a point could count either
    // way.
    const PZVector3d p = d + PZVector3d(1e-4, 2e-4, 3e-4);
    // Despite the union flag, the node that keeps the outside is cut from the box: (1, 1, 0) is in
    // the box but also in the lasso, so it is not Inside. The node's limit to scan a has no effect
    // here.
    ASSERT_EQ(filter->checkPoint(p.data()) == APZSpatialFilter::Inside,
              inRectangle(p) && !inLasso(p) && !(inSlab(p) && p.y > 0));
  }
}

}  // namespace
}  // namespace Kestrava::Tests

/*
 * Opens small project files built from XML strings and checks the view states that a host gets
 * from them, in content, in memory and when saved. The fixture's open() parses the text into a
 * project, whose ViewStateManager holds the states, and getViewStateInfo() gives the host a record
 * of one by its place. A record is filled on first request and then stays at its address, where a
 * change of the global transform fills it again. Several tests therefore hold on to a record while
 * they change the project. The memory tests compare heap use with what one full record per view
 * would take.
 */
#include <quillora/project/viewstate/ViewState25D.h>
#include <quillora/project/viewstate/ViewState3D.h>
#include <quillora/projectfile/loading/ViewReaders.h>

#include "tests/support/Processes.h"
#include "tests/support/Projects.h"

namespace Kestrava::Tests {
namespace {

const std::string Annotation = "{0A1B2C3D-0000-4000-8000-00000000000F}";
const std::string Annotations = tag("VisibleAnnotations", "<GUID Value='" + Annotation + "'/>");

// Entries keep their order, as a status may be matched by its place. The value is an int so that a
// test can write one other than 0 or 1.
std::string statusXml(const std::vector<std::pair<std::string, int>>& entries) {
  std::string xml;
  for (const auto& [id, visible] : entries)
    xml += tag("Status", "", "ID='" + id + "'" + numbers({{"Visible", visible}}));
  return xml;
}

// Only Inside counts as kept, so any other answer of the filter reads as cut away.
bool keeps(const APZSpatialFilter* filter, const PZVector3d& point) {
  return filter->checkPoint(point.data()) == APZSpatialFilter::Inside;
}

class ViewStates : public ProjectTest {
 protected:
  // The file's x is 100 more than the world's, so the eye at 101 is expected at 1 and the slab
  // about x = 101 at 1. The ViewState25D stands first in the text, yet the host gets it last:
  // places 0 and 1 are the two of ViewStates and place 2 is 'out'. The second ViewState has an
  // empty clip set and a limit box of three corners that give no z.
  const std::string sections =
      geoReferenceXml({100, 0, 0}) +
      tag("ViewStates25D", tag("ViewState25D", Annotations,
                               "ID='out' ScanID='" + Annotation + "' DirectionY='3' DirectionZ='4' ColorMode='5'")) +
      tag("ViewStates",
          tag("ViewState",
              cameraXml({101, 2, 3}, {104, 5, 6}) + tag("LimitBox", cornersXml({{100, 0, 0}, {102, 4, 6}})) +
                  tag("ClippingBoundaries", clipSetXml(clipNodeXml({slabXml({1, 0, 0, -101}, 0.5)}, true))) +
                  tag("Regions", statusXml({{"r", 0}})) + Annotations,
              "ID='in' Title='Süd' ColorMode='1' PointSize='2' ParallelMode='7' LightingSides='3' ShadingMode='4' "
              "EdgeLightingMode='5'") +
              tag("ViewState", "<ClippingBoundaries/><LimitBox><Vertex/><Vertex x='1'/><Vertex y='1'/></LimitBox>"));
};

TEST_F(ViewStates, ReachTheHostInItsFrame) {
  const Data data = open("", sections);
  ASSERT_EQ(data->getViewStateCount(), 3);
  // The reference is taken once and read again after each move below, so the record has to be
  // refilled where it is.
  const PZViewStateInfo& view = *data->getViewStateInfo(0);
  EXPECT_STREQ(view.name, L"in");
  EXPECT_STREQ(view.description, L"Süd");
  EXPECT_THAT((std::array{view.colorMode, view.pointSize, view.lightingSides, view.shadingMode, view.edgeLightingMode}),
              ElementsAre(1, 2, 3, 4, 5));

  // The first move turns, mirrors and shifts far; the second is the identity. Coming back to the
  // file's own positions shows that a new transform replaces the last one and is not added to it.
  for (const PZTransform& move : {PZTransform::fromPlacement({0, 5e6, 0}, {90, 0, 90}, {-1, 1, 1}), PZTransform()}) {
    data->setToGlobalFromWorld(move);
    EXPECT_THAT(view.eye, isNear(move * PZVector3d(1, 2, 3)));
    EXPECT_THAT(view.center, isNear(move * PZVector3d(4, 5, 6)));
    // Up is a direction, so the shift of 5e6 must not enter it.
    EXPECT_THAT(view.up, isNear(move.rotateOnly(PZVector3d(0, 0, 1))));
    // The points reach one unit beyond each face of the limit box, so both answers of each filter
    // occur.
    for (const PZVector3d& p : Cloud::random(200, {{-1, -1, -1}, {3, 5, 7}}).positions) {
      // A round coordinate such as x = 1.5 would lie on a face of the slab, where rounding could
      // decide either way; 1.5001 is clear of it.
      const PZVector3d q = p + PZVector3d(1e-4, 1e-4, 1e-4);
      ASSERT_EQ(keeps(view.limitBoxFilter, move * q), PZBox({0, 0, 0}, {2, 4, 6}).contains(q));
      ASSERT_EQ(keeps(view.clipFilter, move * q), std::abs(q.x - 1) < 0.5);
    }
  }

  const PZViewStateInfo& bare = *data->getViewStateInfo(1);
  // A state that sets no colour mode shows the colours of the scans, and its empty clip set still
  // gives a filter, one that keeps the origin.
  EXPECT_TRUE(bare.showsScanColors && !view.showsScanColors && keeps(bare.clipFilter, {}));
  EXPECT_EQ(bare.limitBoxFilter->GetPlaneCount(), 0u);
  // An untitled state has a null description, and a place outside 0 to 2 gives null instead of a
  // record.
  EXPECT_FALSE(data->getViewStateInfo(2)->description || data->getViewStateInfo(3) || data->getViewStateInfo(-1));
}

// A record is filled when the host first asks for it, which may be after the frame or the states have changed.
TEST_F(ViewStates, ARecordFirstAskedForLaterIsOfTheProjectAsItIsThen) {
  const Data data = open("", sections);
  const PZTransform move = PZTransform::fromPlacement({0, 5e6, 0}, {90, 0, 90}, {-1, 1, 1});
  data->setToGlobalFromWorld(move);
  EXPECT_THAT(data->getViewStateInfo(0)->eye, isNear(move * PZVector3d(1, 2, 3)));

  data->getWorldObject()->getViewStateManager().deleteViewState(L"out");
  // Place 2 was not asked for before its state was deleted. It still answers, with a record whose
  // pointers are null, so a host that counted three states can go on reading.
  const PZViewStateInfo& gone = *data->getViewStateInfo(2);
  EXPECT_FALSE(gone.description || gone.scanStatus || gone.clipFilter);
  EXPECT_STREQ(data->getViewStateInfo(0)->name, L"in");
}

// A state that a host adds may take the address of one that it deleted.
TEST_F(ViewStates, ARecordIsOfTheStateAtItsPlaceThoughANewOneHasTheAddressOfOneDeleted) {
  std::string views;
  for (const std::string id : {"v0", "v1", "v2"}) views += tag("ViewState", "", "ID='" + id + "'");
  const Data data = open("", tag("ViewStates", views));
  ViewStateManager& manager = data->getWorldObject()->getViewStateManager();
  // Kept as a number, because a pointer to a deleted state may no longer be used, not even to
  // compare it.
  const auto deleted = reinterpret_cast<uintptr_t>(manager.getViewState(L"v1"));
  manager.deleteViewState(L"v1");

  // The heap gives a block that it has just taken back to the next of its size, as a rule.
  std::vector<std::unique_ptr<ViewState3D>> others;
  auto added = std::make_unique<ViewState3D>();
  // Each miss is held in others while the next state is made, so the heap cannot offer the same
  // block twice. After 100 misses the test goes on with another address, and its expectation holds
  // all the same.
  for (int i = 0; i < 100 && reinterpret_cast<uintptr_t>(added.get()) != deleted; ++i) {
    others.push_back(std::exchange(added, std::make_unique<ViewState3D>()));
  }
  added->id = L"new";
  // The manager takes over the state, which is why the pointer is released and not just lent.
  manager.addViewState(added.release());

  std::vector<std::wstring> names;
  for (int i = 0; i < 3; ++i) names.emplace_back(data->getViewStateInfo(i)->name);
  EXPECT_THAT(names, ElementsAre(L"v0", L"v2", L"new"));
}

TEST_F(ViewStates, VisibilityFollowsTheIdBeforeThePosition) {
  writeScan(L"scan.pzs");
  // The file of the first scan does not exist, so the host's scans 0, 1 and 2 are places 1, 2 and
  // 3 in the project file. This offset is what tells a match by place in the file from one by
  // place at the host.
  std::string scans = scanXml("gone", "gone.pzs");
  for (const char* id : {"a", "b", "c"}) scans += scanXml(id, "scan.pzs");
  const std::string regions = segmentListXml(layerXml("p", 1, true, {}) + layerXml("q", 2, true, {}));

  // In the third case no id matches, so places decide: a, b and c take the entries 1, 2 and 3,
  // which are 0, 1 and 0. Without the missing scan in the count, a would take entry 0 and be
  // visible. In the second case ids do match, so a and b, which have no entry, stay visible, and
  // the 0 in first place hides c alone. A value of 2 counts as visible.
  const std::pair<std::string, std::array<bool, 3>> cases[] = {
      {statusXml({{"gone", 0}, {"a", 1}, {"b", 0}, {"c", 2}}), {true, false, true}},
      {statusXml({{"c", 0}, {"gone", 0}}), {true, true, false}},
      {statusXml({{"0", 1}, {"1", 0}, {"2", 1}, {"3", 0}, {"4", 1}}), {false, true, false}},
      {"", {true, true, true}}};
  for (const auto& [entries, expected] : cases) {
    const std::string view = tag("ScanLocations", entries) + tag("Regions", statusXml({{"id-q", 0}}));
    const Data data = open(scans, regions + tag("ViewStates", tag("ViewState", view)));
    const PZViewStateInfo& info = *data->getViewStateInfo(0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(info.scanStatus[i].id, data->getScanInfo(i)->id);
      EXPECT_EQ(info.scanStatus[i].status, expected[i]) << entries << i;
    }
    EXPECT_TRUE(info.regionStatus[0].status && !info.regionStatus[1].status);
  }
}

// Each view state has a status for every scan and region, though the file names none, and a host's record of one takes
// a kilobyte. A host may look at few of many views.
TEST_F(ViewStates, ASmallFileAsksForNoStatusUntilTheHostLooks) {
  constexpr int Count = 5000;
  std::string views, layers;
  for (int i = 0; i < Count; ++i) {
    views += "<ViewState/>";
    // The flag is false for every third region, yet each status below must be true: a view without
    // entries does not take it over.
    layers += layerXml(std::to_string(i), i + 1, i % 3 != 0, {});
  }
  // Declared outside the lambda so that the project lives on after the measurement and can be
  // read.
  Data data;
  [[maybe_unused]] const size_t growth =
      peakGrowthOf([&] { data = open("", segmentListXml(layers) + tag("ViewStates", tag("ViewState", "") + views)); });
  ASSERT_EQ(data->getOpenCode(), PZCode::Ok);
  ASSERT_EQ(data->getViewStateCount(), Count + 1);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_LE(growth, size_t{64} << 20) << "a record of each view would take 25 GB";
#endif
  // The last view is read again after another one, so that making one record cannot spoil a record
  // made before.
  for (const int view : {Count, 0, Count}) {
    const PZViewStateInfo& info = *data->getViewStateInfo(view);
    for (int i = 0; i < Count; ++i) {
      ASSERT_STREQ(info.regionStatus[i].id, data->getRegionInfoAt(i)->id) << view;
      ASSERT_TRUE(info.regionStatus[i].status) << "what has no entry is visible";
    }
  }
}

// A project may hold hundreds of thousands of views, of which a host looks at few, and a host's record of a view takes
// a kilobyte however little the view holds. Opening makes none: it peaked at 1.7 KB a view state, 1.1 of it records.
TEST_F(ViewStates, AnEmptyViewStateCostsLittleToOpen) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  constexpr int Count = 200'000;
  std::string views;
  for (int i = 0; i < Count; ++i) views += "<ViewState/>";
  const std::string sections = tag("ViewStates", tag("ViewState", "", "ID='first'") + views);
  Data data;
  const size_t growth = peakGrowthOf([&] { data = open("", sections); });
  ASSERT_EQ(data->getViewStateCount(), Count + 1);
  EXPECT_LE(growth / Count, 1400u) << (growth >> 20) << " MiB";

  // A record is made when it is first asked for, and keeps its address.
  const PZViewStateInfo* first = data->getViewStateInfo(0);
  ASSERT_TRUE(first);
  EXPECT_STREQ(first->name, L"first");
  EXPECT_EQ(data->getViewStateInfo(Count), data->getViewStateInfo(Count));
  // The host may keep the pointer, so making the record of the last view must not move the first.
  EXPECT_EQ(data->getViewStateInfo(0), first);
  EXPECT_FALSE(data->getViewStateInfo(Count + 1));
}

// A record holds a status of a kilobyte for each scan and region, and a host such as quillora-inspect asks for every
// record. Those of the same statuses cost what one does.
TEST_F(ViewStates, RecordsOfTheSameStatusesCostWhatOneDoes) {
  writeScan(L"scan.pzs");
  // One shape puts the weight on regions, the other on scans, since a record has a separate status
  // list for each.
  struct Shape {
    const char* name;
    int scanCount, regionCount, viewCount;
  };
  for (const auto& [name, scanCount, regionCount, viewCount] :
       {Shape{"regions", 0, 1000, 2097}, Shape{"scans", 1000, 10, 1000}}) {
    std::string scans, layers, views;
    for (int i = 0; i < scanCount; ++i) scans += scanXml(std::to_string(i), "scan.pzs");
    for (int i = 0; i < regionCount; ++i) layers += layerXml(std::to_string(i), i + 1, true, {});
    // Most are empty, and the others hide one of four scans or regions.
    const auto hidden = [](int view) { return view % 3 == 0 ? std::to_string(view / 3 % 4) : ""; };
    for (int i = 0; i < viewCount; ++i) {
      const std::string entry = hidden(i).empty() ? "" : statusXml({{(scanCount ? "" : "id-") + hidden(i), 0}});
      views += tag("ViewState", tag(scanCount ? "ScanLocations" : "Regions", entry));
    }
    const Data data = open(scans, segmentListXml(layers) + tag("ViewStates", views));
    ASSERT_EQ(data->getViewStateCount(), viewCount) << name;

    // The pointers are collected once and used again after the move, which shows that the records
    // stay in place.
    std::vector<const PZViewStateInfo*> records;
    [[maybe_unused]] const size_t growth = peakGrowthOf([&] {
      for (int i = 0; i < viewCount; ++i) records.push_back(data->getViewStateInfo(i));
    });
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LE(growth, size_t{64} << 20) << name << ": each record would take a MiB";
#endif
    // A change of the frame fills every record again, where it is.
    for (const bool isMoved : {false, true}) {
      if (isMoved) data->setToGlobalFromWorld(PZTransform::fromPlacement({0, 5e6, 0}, {0, 0, 90}, {1, 1, 1}));
      for (int view = 0; view < viewCount; ++view) {
        ASSERT_TRUE(records[view]) << name << view;
        const PZStatus* statuses = scanCount ? records[view]->scanStatus : records[view]->regionStatus;
        for (int i = 0; i < (scanCount ? scanCount : regionCount); ++i) {
          ASSERT_STREQ(statuses[i].id, scanCount ? data->getScanInfo(i)->id : data->getRegionInfoAt(i)->id) << name;
          // The empty string of a view that hides nothing equals no number, so all its statuses
          // must be true.
          ASSERT_EQ(statuses[i].status, std::to_string(i) != hidden(view)) << name << " view " << view << ", " << i;
        }
        // With scans in the project the views have entries for scans only, so no region may be
        // hidden. Without scans the loop above has already checked the regions.
        for (int i = 0; scanCount && i < regionCount; ++i) ASSERT_TRUE(records[view]->regionStatus[i].status) << view;
      }
    }
  }
}

// A site may have a hundred views of thousands of scans, each with a status for every scan.
TEST_F(ViewStates, AStatusOfAnOpenProjectCostsAFewBytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer holds freed memory for a while";
#endif
  constexpr int ScanCount = 1000, ViewCount = 200;
  writeScan(L"scan.pzs");
  std::string scans, statuses;
  for (int i = 0; i < ScanCount; ++i) {
    // The sum has twelve digits for each i, so it fills the last group of the GUID without
    // padding: 7 gives 100000000007.
    const std::string id = "{0A1B2C3D-0000-4000-8000-" + std::to_string(100'000'000'000 + i) + "}";
    scans += scanXml(id, "scan.pzs");
    statuses += statusXml({{id, i % 2}});
  }
  const auto keptBy = [&](const std::string& view) {
    std::string views;
    for (int i = 0; i < ViewCount; ++i) views += view;
    // The heap that the project holds: what the process keeps resident also depends on what earlier tests left.
    const size_t before = heapBytes();
    const Data data = open(scans, tag("ViewStates", views));
    EXPECT_EQ(data->getViewStateCount(), ViewCount);
    // The last scan is odd and so has status 1, which is also what a view without entries gives;
    // one check serves both calls. It also makes a record in both, whose cost then cancels out.
    EXPECT_EQ(data->getViewStateInfo(ViewCount - 1)->scanStatus[ScanCount - 1].status, (ScanCount - 1) % 2 == 1);
    // The larger value is taken first because the sizes are unsigned: a heap that has shrunk gives
    // 0, not a huge number.
    return std::max(heapBytes(), before) - before;
  };
  const size_t bare = keptBy(tag("ViewState", "")), full = keptBy(tag("ViewState", tag("ScanLocations", statuses)));
  // What the scans and the views themselves cost is in both figures, so the difference is that of
  // 200,000 statuses.
  const size_t statusBytes = std::max(full, bare) - bare;
  EXPECT_LE(statusBytes / (ScanCount * ViewCount), 32u) << (statusBytes >> 10) << " KiB";
}

TEST_F(ViewStates, AreSavedAsTheyWereRead) {
  const Data data = open("", sections);
  // The saved positions must be those of the file, with its geo reference of 100 added back and
  // nothing of this move in them.
  data->setToGlobalFromWorld(PZTransform::fromPlacement({0, 5e6, 0}, {30, 0, 0}, {1, 1, 1}));
  ViewStateManager& manager = data->getWorldObject()->getViewStateManager();
  manager.getViewState(1)->persists = false;
  CpzpViewStates views;
  CpzpViewStates25D views25D;
  manager.onSave3D(&views);
  manager.onSave25D(&views25D);

  ProjectViewStates reader;
  reader.read(&views);
  ASSERT_EQ(reader.getRecords().size(), 1u);
  // The binding names every member of the record, so a member added to that type has to be added
  // here too.
  const auto& [id, title, content, annotationIds] = reader.getRecords()[0];
  EXPECT_EQ(id + title + content.regions.at(0).id, L"inSüdr");
  EXPECT_EQ(content.camera.eye, PZVector3d(101, 2, 3));
  EXPECT_EQ(content.limitBoxCorners.at(2), PZVector3f(100, 4, 6));
  EXPECT_EQ(std::get<PlaneSelectionNode>(content.clips.nodes.at(0).filters.at(0).shape).plane.getDistance(), -101);
  EXPECT_TRUE(content.display.parallelMode && content.display.edgeLightingMode == 5 && !content.regions[0].visible);
  EXPECT_EQ(PZString(views.GetViewStateAt(0)->GetVisibleAnnnotations()->GetGUIDAt(0)->GetValue()).utf8(), Annotation);

  ASSERT_EQ(views25D.GetViewState25DCount(), 1u);
  const CpzpViewState25D& out = *views25D.GetViewState25DAt(0);
  // The file gave the direction (0, 3, 4), which has length 5 and is saved at length 1.
  EXPECT_THAT(PZVector3d(out.GetDirectionX(), out.GetDirectionY(), out.GetDirectionZ()), isNear({0, 0.6, 0.8}));
  EXPECT_EQ(std::tuple(out.GetFOV(), out.GetColorMode()), std::tuple(1.5707963268f, 5));
  EXPECT_EQ(out.GetScanID(), L"0A1B2C3D-0000-4000-8000-00000000000F");
  EXPECT_EQ(out.GetVisibleAnnnotations()->GetGUIDAt(0)->GetValue(), L"0a1b2c3d-0000-4000-8000-00000000000f");
}

TEST(ViewStateManager, KeepsItsOrderAndGivesACopyItsOwnStates) {
  const auto make = [](const wchar_t* id, const wchar_t* title) {
    auto* state = new ViewState3D;
    state->id = id;
    state->title = title;
    return state;
  };
  ViewStateManager manager;
  manager.addViewState(make(L"a", L"last"));
  manager.insertViewState(0, *make(L"a", L"first"));
  manager.insertViewState(2, *make(L"b", L"Süd"));
  ViewState25D refused;
  // With three states the places 0 to 3 are valid, 3 being the end. The refused state is a local
  // variable, which a manager that took it in would delete.
  for (const int index : {-1, 4}) manager.insertViewState(index, refused);
  EXPECT_EQ(manager.getViewStateIndex(&refused), 3u);
  // A narrow string is looked up among the titles and a wide one among the ids. For a state that
  // is not held, the index is the size.
  EXPECT_EQ(manager.getViewStateIndex(manager.getViewState("Süd")), 2u);
  EXPECT_FALSE(manager.getViewState(L"Süd") || manager.getViewState("b") || manager.getViewState(3));
  // Adding or inserting a state that is already held changes neither the size nor the order, so
  // the state at 2 is not moved to 0.
  manager.addViewState(manager.getViewState(0));
  manager.insertViewState(0, *manager.getViewState(2));
  ASSERT_EQ(manager.getSize(), 3u) << "a state held twice would be deleted twice";
  EXPECT_EQ(manager.getViewState(2)->title, L"Süd");

  ViewStateManager copy(manager), assigned;
  assigned.addViewState(make(L"old", L""));
  assigned = manager;
  // Of the two states with this id the first goes and the one titled 'last' is left. The copy
  // still finds 'first', as it has states of its own.
  manager.deleteViewState(L"a");
  manager.deleteViewState(L"none");
  EXPECT_EQ(manager.getViewState(L"a")->title, L"last");
  manager.clearViewStates();
  EXPECT_EQ(copy.getViewState(L"a")->title, L"first");
  EXPECT_EQ(assigned.getSize(), 3u);
}

}  // namespace
}  // namespace Kestrava::Tests

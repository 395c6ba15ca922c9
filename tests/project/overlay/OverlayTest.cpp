/*
 * Draws measurements into a recording renderer and checks that what appears on the screen, what
 * the mouse hits and what the texts say agree. The fixture sets up a camera whose scale makes
 * pixel positions easy to work out, adds measurements from records, draws them and reads the
 * recorded primitives back. Hit tests depend on the boxes and lines that the last draw laid out,
 * so a test draws first and asks afterwards. The project, the camera and the renderer are shared
 * by the measurements of one test, and the unit of length is a setting of the process.
 */
#include <quillora/project/measurement/AdvancedMeasurement.h>
#include <quillora/project/measurement/AngleMeasurement.h>
#include <quillora/project/measurement/PZLabels.h>
#include <quillora/project/measurement/SinglePointMeasurement.h>
#include <quillora/project/measurement/qoDistanceMeasurement.h>
#include <quillora/project/overlay/ValueText.h>

#include "tests/support/Cloud.h"
#include "tests/support/Measurements.h"
#include "tests/support/RecordingRenderer.h"

namespace Kestrava::Tests {
namespace {

using Records = MeasurementRecords;
using enum RecordingRenderer::Kind;

/// In zone 32.
constexpr PZVector3d Site(691'000, 5'335'000, 520);

PZVector3d at(double x, double y, double z = 0) { return Site + PZVector3d(x, y, z); }

auto isAt(const PZVector2f& expected, double pixels = 0.01) {
  return ResultOf([](const PZVector2f& point) { return PZVector3d(point.x, point.y, 0); },
                  isNear({expected.x, expected.y, 0}, pixels));
}

/// Looks straight down on the site, which lies at (500, 500), with 50 pixels to the metre.
class Overlay : public Test {
 protected:
  // With a field of view of 90° at distance 10, half the view is 10 · tan 45° = 10 m wide. That
  // half covers 500 pixels, which gives the 50 pixels to the metre that the expected positions in
  // the tests rest on.
  Overlay() {
    project.setGeoReference(Site);
    project.setHardwareRenderer(&renderer);
    camera.setCameraSize(1000, 1000);
    camera.onLoad({.distance = 10, .orthographic = true, .fieldOfView = 90});
  }

  /// Each with the points by which it can be grabbed.
  std::vector<std::pair<qoMeasurement*, std::vector<PZVector3d>>> addEveryKind() {
    const auto global = std::make_shared<SnapFrameGlobal>(&project);
    const MeasurementRecordBase titled{.annotationInfo = {.title = L"Datum\nnorth wall"}, .hasAnnotationInfo = true};
    // Other tests rely on this order: the first entry is a note, the second a pick without
    // handles, and the fourth the straight distance. A column is grabbed on its surface, one
    // radius along x from its centre, so the one at x = 4 with radius 1 has its handle at x = 5.
    return {
        {&add(&Records::notes, {{}, L"Leak", L"", at(-8, 7)}), {at(-8, 7)}},
        {&add(&Records::picks, {titled, at(-3, 7)}), {}},
        {&add(&Records::singlePoints, {{}, columnAt(at(4, 7), 1)}), {at(5, 7)}},
        {&add(&Records::distances, {{}, pointAt(at(-8, 0)), columnAt(at(-2.5, 4, 1), 0.5)}), {at(-8, 0), at(-2, 4, 1)}},
        {&add(&Records::distances,
              {{}, pointAt(at(1, 0)), pointAt(at(8, 4)), global, ResolveAlongAxis, SnapAxisX, at(8, 0)}),
         {at(1, 0), at(8, 4)}},
        {&add(&Records::angles, {{}, at(-2, -8), at(-8, -8), at(-4, -4)}), {at(-2, -8), at(-8, -8), at(-4, -4)}},
        {&add(&Records::advanced, {{}, at(8, -8), at(2, -3, 2), {0, 1, 0}, {1, 0, 0}, 1}), {at(8, -8), at(2, -3, 2)}},
    };
  }

  // The type_identity_t keeps the second parameter out of template deduction. Record is deduced
  // from the member pointer alone, and callers can pass the record as a braced list.
  template <class Record>
  qoMeasurement& add(std::vector<Record> Records::*kind, const std::type_identity_t<Record>& record) {
    return addMeasurement(project, kind, record);
  }

  // Clears the earlier recording, so afterwards the renderer holds the primitives of this one
  // draw, and then has the renderer check that it was left at rest.
  int draw(qoMeasurement& measurement, int mode = 0) {
    renderer.primitives.clear();
    const int result = measurement.draw(&camera, &renderer, mode);
    renderer.expectAtRest();
    return result;
  }

  bool hits(qoMeasurement& measurement, const PZVector2f& point) {
    return measurement.hitTest(point.x, point.y, &camera);
  }

  /// Moves the project to zone 33, 450 km away and turned by four degrees, and the camera with it.
  void convert() {
    // The project gets a scan in EPSG:25832, so there is a system to convert from when the target
    // is set. The geo-reference moves along with the conversion, which keeps the site at (500,
    // 500) on the screen and leaves the turn of the axes as the visible change.
    Cloud cloud = Cloud::random(1, PZBox({}, {1, 1, 1}));
    cloud.settings.translation = Site;
    cloud.settings.coordinateSystem = L"EPSG:25832";
    PZCode code;
    ASSERT_TRUE(project.openScanFile(cloud.write(folder / L"scan.pzs"), code));
    ASSERT_EQ(project.getPointCloudProject().setTargetCoordinateSystem(L"EPSG:25833"), PZCode::Ok);
    conversion = PZSpatialReference::create(L"EPSG:25832", L"EPSG:25833")->getAffineAt(Site).value();
    project.setGeoReference(conversion * Site);
  }

  // Takes a point as it is stored, before the conversion. Only the rotation is applied, because
  // the geo-reference has taken up the shift. The screen's y runs downwards, so at(2, 1) lands on
  // (600, 450) without a conversion, and the height does not matter to a camera that looks
  // straight down.
  PZVector2f pixelOf(const PZVector3d& stored) const {
    const PZVector3d offset = conversion.rotateOnly(stored - Site);
    return PZVector2f(PZVector2d(500 + 50 * offset.x, 500 - 50 * offset.y));
  }

  void expectHitWhereDrawn(qoMeasurement& measurement, const std::vector<PZVector3d>& handles) {
    SCOPED_TRACE(PrintToString(measurement.getNodeClassName()));
    ASSERT_NE(draw(measurement), 0);
    for (const auto& text : renderer.all(Text)) EXPECT_TRUE(hits(measurement, text.points[0]));
    for (const auto& line : renderer.all(Line)) {
      // An arm is told from the other lines by its two points and its stroke width of 2. It is
      // tried 70% of the way along, away from both ends, so that the hit comes from the line and
      // not from an endpoint.
      const bool isArm = line.points.size() == 2 && line.stroke.width == 2;
      EXPECT_TRUE(!isArm || hits(measurement, line.points[0] * 0.3f + line.points[1] * 0.7f));
    }
    for (int index = 0; const PZVector3d& handle : handles) {
      // Aims 7 pixels left of and below the handle, so the test needs the tolerance around an
      // endpoint and not an exact hit. The endpoints have to be reported in the order in which the
      // handles are listed.
      EXPECT_TRUE(hits(measurement, pixelOf(handle) + PZVector2f(-7, 7)));
      EXPECT_EQ(measurement.getActiveEndpoint(), index++);
      PZVector3d active;
      EXPECT_TRUE(measurement.getActiveEndpointPosition(active));
      EXPECT_EQ(active, handle);

      measurement.setHovered(true);
      draw(measurement);
      auto markers = renderer.all(Disc);
      // The marker of the active endpoint is the disc with stroke width 5. Other discs may be
      // drawn beside it, so they are dropped before the test asks for exactly one.
      std::erase_if(markers, [](const auto& disc) { return disc.stroke.width != 5; });
      ASSERT_THAT(markers, SizeIs(1));
      EXPECT_THAT(markers[0].points[0], isAt(pixelOf(handle)));
      const PZVector2f icon = renderer.all(Icon).at(0).points[0];
      EXPECT_TRUE(measurement.hitTestIcon(icon.x, icon.y));
    }
    // A miss far from the figure has to clear both the active endpoint and the hover that was set
    // above. The next round starts from that state.
    EXPECT_FALSE(hits(measurement, {990, 990}));
    EXPECT_FALSE(measurement.hasActiveEndpoint() || measurement.isHovered());
  }

  const UnitScope unit{PZUnitService::Metres, 3};
  const TempFolder folder;
  // Declared before the project, which is given its address. Members are destroyed in reverse
  // order, so the renderer outlives the project.
  RecordingRenderer renderer;
  PZProjectData project;
  // Refers to the camera that belongs to the project, so it has to be declared after the project.
  // The constructor body then sets it up through this reference.
  qoQuendaCamera& camera = dynamic_cast<qoQuendaCamera&>(*project.getActiveCamera());
  PZTransform conversion;
};

TEST_F(Overlay, EveryKindAndItsCloneIsHitWhereItIsDrawn) {
  for (const auto& [measurement, handles] : addEveryKind()) {
    // Nothing has been drawn yet, so there is no box or line to hit, even right at the anchor.
    EXPECT_FALSE(hits(*measurement, pixelOf(measurement->getAnchorPosition())));
    for (const bool antialiased : {true, false}) {
      project.setAntialiased(antialiased);
      expectHitWhereDrawn(*measurement, handles);
      expectHitWhereDrawn(*measurement->clone(), handles);
    }
  }
}

TEST_F(Overlay, ALabelHitKeepsTheActiveEndpointAndOnlyASinglePointTurnsHovered) {
  for (const auto& [measurement, handles] : addEveryKind()) {
    if (handles.empty()) continue;
    SCOPED_TRACE(PrintToString(measurement->getNodeClassName()));
    const bool isSinglePoint = measurement->getType() == AnnotationTypeSinglePoint;
    const int last = static_cast<int>(handles.size()) - 1;
    ASSERT_NE(draw(*measurement), 0);
    const PZVector2f label(measurement->getBoxes().label.getMax());

    measurement->setHovered(false);
    // The same hit gives different states by kind. An endpoint becomes active in each of them, but
    // only a single point also turns hovered. On the label a single point drops its active
    // endpoint, while the other kinds keep the one from the hit before.
    ASSERT_TRUE(hits(*measurement, pixelOf(handles.back()) + PZVector2f(-7, 7)));
    EXPECT_EQ(measurement->getActiveEndpoint(), last);
    EXPECT_EQ(measurement->isHovered(), isSinglePoint);

    measurement->setHovered(false);
    ASSERT_TRUE(hits(*measurement, label));
    EXPECT_EQ(measurement->getActiveEndpoint(), isSinglePoint ? qoMeasurement::NoEndpoint : last);
    EXPECT_EQ(measurement->isHovered(), isSinglePoint);

    measurement->setHovered(true);
    EXPECT_FALSE(hits(*measurement, {990, 990}));
    EXPECT_FALSE(measurement->isHovered() || measurement->hasActiveEndpoint());
  }
}

TEST_F(Overlay, AnotherCoordinateSystemMovesEveryFigureAndChangesNoValue) {
  const auto everyKind = addEveryKind();
  // Draws with the components shown and returns texts and lines. Texts with a colon, such as "X:
  // 4.000 m", are dropped, because the components follow the axes and change with the coordinate
  // system, whereas lengths and angles must not.
  const auto record = [&](qoMeasurement& measurement) {
    draw(measurement, 1);
    auto texts = renderer.texts();
    std::erase_if(texts, [](const std::wstring& text) { return text.find(L':') != text.npos; });
    texts.push_back(measurement.getValueText());
    return std::pair(texts, renderer.all(Line));
  };
  std::vector<decltype(record(*everyKind[0].first))> before;
  for (const auto& [measurement, handles] : everyKind) before.push_back(record(*measurement));
  convert();

  for (size_t kind = 0; const auto& [measurement, handles] : everyKind) {
    SCOPED_TRACE(kind);
    const auto& [oldTexts, oldLines] = before[kind++];
    const auto [texts, lines] = record(*measurement);
    EXPECT_EQ(texts, oldTexts);
    ASSERT_EQ(lines.size(), oldLines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // A line starts on a point of the scene, or within a few pixels of one; components follow the new axes.
      const PZVector2f old = (oldLines[i].points[0] - PZVector2f(500, 500)) / 50;
      // The counter was already advanced when the old recording was fetched, so 4 means the fourth
      // entry, the straight distance. Its components are the lines that are not solid, and they
      // get the wider tolerance of 30 pixels.
      const bool isComponent = kind == 4 && lines[i].stroke.pattern != qoStroke::Solid;
      EXPECT_THAT(lines[i].points[0], isAt(pixelOf(at(old.x, -old.y)), isComponent ? 30 : 0.5)) << i;
      EXPECT_EQ(lines[i].stroke.color, oldLines[i].stroke.color) << i;
    }
    expectHitWhereDrawn(*measurement, handles);
  }

  qoMeasurement& note = *everyKind[0].first;
  // The name is matched without regard to case. A note that is already in the target system is not
  // converted again, so its point comes back unchanged.
  note.setCoordinateSystem(L"epsg:25833");
  EXPECT_EQ(note.toCurrentCoordinateSystem(Site), Site);
}

TEST_F(Overlay, WhatIsHiddenOrOutOfViewIsNeitherDrawnNorHit) {
  auto limit = std::make_unique<qoLimitBox>(PZBox({-1, -1, -1}, {1, 1, 1}));
  project.setActiveLimitBox(limit.get());
  for (const auto& [measurement, handles] : addEveryKind()) {
    // Each way hides the measurement when called with true and undoes that when called with false,
    // so the next one starts from a visible figure. The second switches on a limit box that
    // reaches 1 m to each side. The third moves the view 30 m away, while it shows 10 m to each
    // side.
    const std::function<void(bool)> ways[] = {[&](bool away) { measurement->setVisible(!away); },
                                              [&](bool away) { limit->setVisible(away); },
                                              [&](bool away) { project.setGeoReference(at(away ? 30 : 0, 0)); }};
    for (const auto& putAway : ways) {
      ASSERT_NE(draw(*measurement), 0);
      const PZVector2f corner(measurement->getBoxes().label.getMax());
      EXPECT_TRUE(hits(*measurement, corner));
      putAway(true);
      EXPECT_EQ(draw(*measurement), 0);
      EXPECT_THAT(renderer.primitives, IsEmpty());
      EXPECT_FALSE(hits(*measurement, corner));
      putAway(false);
    }
  }

  limit->setVisible(true);
  const qoMeasurement& any = *project.getMeasurements()[0];
  // With the limit box on, a point 9 m from the centre is out of view but still on the screen, at
  // x = 950 of 1000 pixels. At 11 m it would be at x = 1050 and is off the screen as well.
  EXPECT_FALSE(any.isEndpointInView(&camera, pointAt(at(9, 0)).get()));
  EXPECT_TRUE(any.isEndpointOnScreen(&camera, pointAt(at(9, 0)).get()));
  EXPECT_FALSE(any.isEndpointOnScreen(&camera, pointAt(at(11, 0)).get()));
}

TEST_F(Overlay, AMissingCameraRendererOrProjectDrawsAndHitsNothing) {
  const auto everyKind = addEveryKind();
  for (const auto& [measurement, handles] : everyKind) {
    EXPECT_EQ(measurement->draw(nullptr, &renderer, 1), 0);
    EXPECT_EQ(measurement->draw(&camera, nullptr, 1), 0);
    draw(*measurement);
  }

  // Takes a measurement without a project, or with a record that lacks its endpoints, and expects
  // that it draws nothing and is not hit at the middle of the view.
  const auto expectInert = [&](auto&& orphan, const auto& record) {
    orphan.loadFromRecord(record);
    EXPECT_EQ(draw(orphan), 0);
    EXPECT_FALSE(hits(orphan, {500, 500}));
  };
  expectInert(PZNote(nullptr), NoteRecord());
  expectInert(qoSinglePick(nullptr), PickRecord());
  expectInert(AngleMeasurement(nullptr), AngleRecord());
  expectInert(AdvancedMeasurement(nullptr), AdvancedRecord{.showStyle = 1});
  expectInert(SinglePointMeasurement(nullptr), SinglePointRecord{.endpoint = columnAt({}, 1)});
  expectInert(qoDistanceMeasurement(nullptr), DistanceRecord{{}, pointAt({}), columnAt({}, 1)});
  expectInert(SinglePointMeasurement(&project), SinglePointRecord());
  expectInert(qoDistanceMeasurement(&project), DistanceRecord());

  // The draw still receives the recording renderer as its argument, yet the title of the pick
  // disappears, so the text depends on the renderer that the project holds.
  project.setHardwareRenderer(nullptr);
  draw(*everyKind[1].first);
  EXPECT_THAT(renderer.texts(), IsEmpty());

  project.getActiveViewport().setCamera(nullptr);
  for (const auto& [measurement, handles] : everyKind) {
    for (const PZVector3d& handle : handles)
      EXPECT_FALSE(measurement->hitTest(pixelOf(handle).x - 7, pixelOf(handle).y + 7, nullptr));
  }
}

TEST_F(Overlay, ADistanceWithOneEndpointShowsOnlyItsCircle) {
  qoMeasurement& distance = add(&Records::distances, {{}, nullptr, columnAt(Site, 2)});
  distance.setSelected(true);
  draw(distance);
  ASSERT_THAT(renderer.primitives, SizeIs(1));
  for (const PZVector2f& point : renderer.primitives[0].points)
    EXPECT_NEAR((point - pixelOf(Site)).length(), 100, 0.01);
  // The radius of 2 m makes a circle of 100 pixels around (500, 500). The point 50 pixels from the
  // centre lies inside and misses, while the one on the rim hits and makes the second endpoint
  // active.
  EXPECT_FALSE(hits(distance, {550, 500}));
  EXPECT_TRUE(hits(distance, {600, 500}));
  EXPECT_EQ(distance.getActiveEndpoint(), 1);
}

TEST_F(Overlay, AStraightDistanceShowsItsComponentsOnRequest) {
  qoMeasurement& distance = add(&Records::distances, {{}, pointAt(at(6, 8, 1)), pointAt(at(2, 0))});
  draw(distance);
  EXPECT_THAT(renderer.texts(), ElementsAre(L"9.000 m"));
  // The offsets 4, 8 and 1 give √(16 + 64 + 1) = 9 m. The label sits on the middle of the line, at
  // pixel (700, 300): seven characters of 8 pixels and 24 of margin make it 80 wide, from 660 to
  // 740, and 26 high above that point.
  EXPECT_EQ(distance.getBoxes().label, PZBox2D({660, 274}, {740, 300}));
  draw(distance, 1);
  EXPECT_THAT(renderer.texts(), ElementsAre(L"X:   4.000 m", L"Y:   8.000 m", L"Z:   1.000 m", L"9.000 m"));
  EXPECT_THAT(renderer.all(Line).at(3).points, ElementsAre(isAt({600, 500}), isAt({800, 500})));

  // Both ends have the same height, and such a distance shows no components even when they are
  // asked for. Its length is √(6² + 8²) = 10 m.
  draw(add(&Records::distances, {{}, pointAt(at(6, 8)), pointAt(at(0, 0))}), 1);
  EXPECT_THAT(renderer.texts(), ElementsAre(L"10.000 m"));
}

TEST_F(Overlay, ASnappedDistanceShowsItsFrameAndTheRestOfTheWay) {
  const auto global = std::make_shared<SnapFrameGlobal>(&project);
  const auto fixed = std::make_shared<SnapFrameFixed>(PZRotationMatrix());
  const std::tuple<std::shared_ptr<SnapFrame>, SnapAxis, OverlayColor, const wchar_t*> cases[] = {
      {global, SnapAxisY, ColorAxisY, L"HoveredDistanceMeasurementOrthoY"},
      {fixed, SnapAxisY, ColorFixedFrame, L"HoveredDistanceMeasurementOrthoSurface"},
      {global, SnapAxisX, ColorLine, L"HoveredDistanceMeasurement"}};
  for (const auto& [frame, axis, color, icon] : cases) {
    qoMeasurement& distance =
        add(&Records::distances, {{}, pointAt(Site), pointAt(at(3, 4)), frame, ResolveAuto, axis, at(0, 4)});
    draw(distance);
    EXPECT_THAT(renderer.texts(), ElementsAre(L"4.000 m"));
    // The rest of the way runs from at(0, 4) to at(3, 4), which is the row y = 300 on the screen.
    // A point 9.5 pixels above it hits and one 10 pixels above it misses, so the reach ends just
    // below 10 pixels.
    EXPECT_TRUE(hits(distance, {575, 290.5}));
    EXPECT_FALSE(hits(distance, {575, 290}));

    distance.setIconHovered(true);
    draw(distance, 1);
    // The snap coordinate at(0, 4) splits the way to at(3, 4) into the snapped 4 m and the
    // remaining 3 m. The remaining part appears as a text only when the components are requested.
    EXPECT_THAT(renderer.texts(), ElementsAre(L"3.000 m", L"4.000 m"));
    EXPECT_THAT(renderer.texts(Icon), ElementsAre(icon));
    const auto lines = renderer.all(Line);
    ASSERT_THAT(lines, SizeIs(7));
    EXPECT_EQ(lines[0].stroke.pattern, 0xF0F0);
    EXPECT_EQ(lines[1].stroke.color, overlayColor(color));
    EXPECT_THAT(lines[4].points, ElementsAre(isAt({500, 500}), isAt({575, 500}, 0.1)));
    EXPECT_THAT(lines[5].points, ElementsAre(isAt({500, 500}), isAt({500, 425}, 0.1)));
  }
}

TEST_F(Overlay, ATripodTooFarAwayToHaveADirectionIsLeftOut) {
  camera.onLoad({.distance = 1e7, .farPlane = 1e8});
  const auto frame = std::make_shared<SnapFrameGlobal>(&project);
  draw(add(&Records::distances, {{}, pointAt(Site), pointAt(Site), frame, ResolveAuto, SnapAxisZ, Site}), 1);
  // A snapped distance drawn near by has seven lines, as the test before shows. Here the three
  // axes of the tripod are missing, and what is left falls together on the pixel of the site.
  EXPECT_THAT(renderer.all(Line), SizeIs(4));
  for (const auto& primitive : renderer.all(Line)) EXPECT_THAT(primitive.points, Each(isAt({500, 500})));
}

TEST_F(Overlay, NumbersThatAreNoPlaceOnTheScreenAreDrawnWithoutHarm) {
  const auto frame = std::make_shared<SnapFrameGlobal>(&project);
  for (const double wild : {1e300, double{NAN}}) {
    qoMeasurement& distance =
        add(&Records::distances, {{}, pointAt(Site), pointAt(Site), frame, ResolveAuto, SnapAxisZ, {wild, 0, 0}});
    distance.setSelected(true);
    EXPECT_NE(draw(distance), 0);
    EXPECT_FALSE(hits(distance, {10, 10}));
  }
}

TEST_F(Overlay, ArcsRunFromArmToArmHalfwayAlongTheShorter) {
  for (const double side : {1, -1}) {
    for (qoMeasurement* angle :
         {&add(&Records::angles, {{}, at(8, 0), Site, at(0, 4 * side)}),
          &add(&Records::advanced, {{}, at(8, 0), at(0, 4 * side, 3), {0, 1, 0}, {1, 0, 0}, 1})}) {
      draw(*angle);
      const auto arc = renderer.all(Line).back().points;
      // The arms are 8 m and 4 m long, so the arc has half of the shorter, 2 m, as its radius. Its
      // 101 points put the middle one at index 50, at 45° and thus at (√2, √2). With side = -1 the
      // arc runs the other way round.
      ASSERT_THAT(arc, SizeIs(101));
      EXPECT_THAT(arc[0], isAt(pixelOf(at(2, 0))));
      EXPECT_THAT(arc[50], isAt(pixelOf(at(std::sqrt(2), std::sqrt(2) * side))));
      EXPECT_THAT(arc[100], isAt(pixelOf(at(0, 2 * side))));
      EXPECT_THAT(renderer.texts(), ElementsAre(L"90.00°"));
      // The text has six characters of 8 pixels, so it begins 24 pixels left of the middle of the
      // arc to be centred on it.
      EXPECT_THAT(renderer.all(Text)[0].points[0], isAt(arc[50] - PZVector2f(24, 6), 1.5));
    }
  }
}

TEST_F(Overlay, TextBoxesGrowWithTheirLines) {
  qoMeasurement& pick = add(&Records::picks, {{}, Site});
  pick.getAnnotationInfo().title = L"ab\nabcde";
  draw(pick);
  // The longest line sets the width, five characters of 8 pixels plus 52 of margin, and the two
  // lines set the height of 60.
  EXPECT_EQ(pick.getBoxes().label, PZBox2D({525, 470}, {525 + 40 + 52, 530}));
  EXPECT_THAT(renderer.all(Point),
              ElementsAre(Field(&RecordingRenderer::Primitive::points, ElementsAre(isAt({500, 500}))),
                          Field(&RecordingRenderer::Primitive::points, ElementsAre(isAt({525, 475})))));

  qoMeasurement& note = add(&Records::notes, {{}, L"ab\n\nabcde", L"", Site});
  draw(note);
  // Three lines of 14 pixels and 12 of margin give the height of 54, and five characters of 8 with
  // 24 of margin give the width of 64. The blank line counts as a line, so the last text sits 3 ·
  // 14 = 42 pixels below the upper margin.
  EXPECT_EQ(note.getBoxes().label, PZBox2D({525 - 28, 449}, {525 - 28 + 64, 449 + 54}));
  EXPECT_THAT(renderer.all(Text).at(2).points[0], isAt({525 - 28 + 12, 449 + 6 + 42}));

  const DrawingScope scope(renderer);
  // The box would be 64 pixels wide and the area has 60. The right edge is kept at 60, so the left
  // one sticks out to -4, and the top moves down from -9 to 0.
  EXPECT_EQ(drawTextBox(renderer, {50, -9}, L"abcde", {}, {}, PZBox2D({0, 0}, {60, 99})), PZBox2D({-4, 0}, {60, 26}));
}

TEST(ValueText, FollowsTheUnitOfTheProcess) {
  // 1.25 m are 49.21 inches, that is 4 feet and 1.21 inches, which the fractional form rounds to 1
  // 1/4.
  const std::pair<int32_t, const wchar_t*> cases[] = {{PZUnitService::Millimetres, L"1250.00 mm"},
                                                      {PZUnitService::FeetAndFractionalInches, L"4' 1 1/4\""},
                                                      {PZUnitService::FeetAndDecimalInches, L"4' 1.21\""}};
  for (const auto& [type, text] : cases) {
    const UnitScope unit(type, 2);
    EXPECT_EQ(formatLength(1.25), text);
  }
  // The flag says that there is no valid angle, and a dash takes the place of the number although
  // one was passed.
  EXPECT_EQ(formatAngle(1, false), L" - °");
}

}  // namespace

}  // namespace Kestrava::Tests

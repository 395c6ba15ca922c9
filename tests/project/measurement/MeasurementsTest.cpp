/*
 * Checks that measurements keep their data on the way from project XML or records through the live
 * objects and back to XML, and that the values, anchors and bounds worked out on that way are
 * right. The first test parses XML text, has ProjectMeasurements turn it into records and compares
 * the saved tree with the parsed one. The others start from records, which a PZProjectData or a
 * single measurement loads, and ask the getters or saveTo for the result. The unit of length is a
 * setting of the process, so a UnitScope fixes it where exact text is expected.
 */
#include <quillora/project/measurement/PZLabels.h>
#include <quillora/project/measurement/qoDistanceMeasurement.h>
#include <quillora/projectfile/elements/RootElements.h>
#include <quillora/projectfile/loading/measurements/ProjectMeasurements.h>
#include <quillora/projectfile/reader/CpzpDocument.h>
#include <quillora/projectfile/reader/CpzpParser.h>

#include "tests/support/Measurements.h"
#include "tests/support/Xml.h"

namespace Kestrava::Tests {
namespace {

using Records = MeasurementRecords;

const std::string CommonFields = R"(
  <Visible Value="0"/><NodeName Value="node"/><Precision Value="100000000"/><Units Value="19"/><Path Value="a/b"/>
  <MeasurementSource Value="7"/><HasConverted Value="1"/><GUID Value="{0A1B2C3D-0000-4000-8000-00000000000A}"/>
  <Relate25DGUID Value="{0A1B2C3D-0000-4000-8000-00000000000B}"/>
  <TextColor r="0.5" g="0.25" b="1"/><LineColor g="1"/><FillColor b="0.5"/>
  <AnnotationInfo ID="0a1b2c3d-0000-4000-8000-00000000000a" Title="title" Description="about" SourceX="4" SourceY="5" SourceZ="6">
    <AnnotationAttachments><GUID Value="0a1b2c3d-0000-4000-8000-00000000000c"/></AnnotationAttachments>
    <AnnnotationTags><GUID Value="0a1b2c3d-0000-4000-8000-00000000000d"/></AnnnotationTags>
  </AnnotationInfo>)";

const std::string PlainPick = R"(<Pick2 x="4" y="5" z="6"><Position x="4" y="5" z="6"/></Pick2>)";
// The axis has unit length, since 0.48² + 0.6² + 0.64² = 0.2304 + 0.36 + 0.4096 = 1, so a load
// that normalises it brings back the same numbers. The length is spelt with an exponent, which the
// saved tree has to match too.
const std::string CylinderPick = R"(
  <Pick1 x="1" y="2" z="3"><Position x="1" y="2" z="3" EndPointType="ENDPOINT_TYPE_CYLINDER">
    <CylinderEndPoint CylinderSnapMode="CSNAP_MODE_OUTER" QualityPreviewUUID="0A1B2C3D-0000-4000-8000-00000000000E">
      <Cylinder radius="0.25" length="1e-5" CenterX="7" CenterY="8" CenterZ="9" AxisX="0.48" AxisY="0.6" AxisZ="0.64">
        <FEQualityMetric meanDistanceDeviation="1" standardDistanceDeviation="2" meanAngleDeviation="3"
                         standardAngleDeviation="4" coverage="0.5">
          <R xx="9" xy="8" xz="7" yx="6" yy="5" yz="4" zx="3" zy="2" zz="0"/>
        </FEQualityMetric>
  </Cylinder></CylinderEndPoint></Position></Pick1>)";

std::string snap(const std::string& attributes, const std::string& frame) {
  return "<OrthoSnap " + attributes + "><SnapFrame>" + frame +
         R"(</SnapFrame><SnapCoordinate x="1" y="7" z="3"/></OrthoSnap>)";
}

/// Every element under `parent`, with its attributes, in order.
std::vector<std::wstring> outline(const CxmlElement& parent) {
  // Walks depth first and puts one '>' before a line for each level it lies below the children of
  // `parent`. For a saved section the measurement's own tag has none, its Pick1 has one and the
  // Position inside that has two. The filters below rely on these prefixes.
  std::vector<std::wstring> lines;
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    const CxmlElement& child = *parent.GetChildAt(i);
    lines.push_back(std::wstring(child.GetTag()) + writtenAttributes(child));
    for (const std::wstring& line : outline(child)) lines.push_back(L'>' + line);
  }
  return lines;
}

// Saves into a fresh section, so an empty result means that the measurement added nothing at all.
// The last test uses that to see that incomplete measurements are not written.
std::vector<std::wstring> saved(const qoMeasurement& measurement) {
  CpzpMeasurements section;
  measurement.saveTo(section);
  return outline(section);
}

/// Leaves out what a clone does not take over.
std::vector<std::wstring> withoutIdentity(std::vector<std::wstring> lines) {
  // The search runs over the whole line, so "GUID" also drops Relate25DGUID and the GUID children
  // of attachments and tags. QualityPreviewUUID holds no "GUID", so a clone must still keep the
  // preview of its cylinder. The AnnotationInfo line goes because it carries the id, and the test
  // compares the title separately for that reason.
  std::erase_if(lines, [](const std::wstring& line) {
    return std::ranges::any_of(std::array{L"GUID", L">MeasurementSource", L">HasConverted", L">AnnotationInfo"},
                               [&](const wchar_t* tag) { return line.find(tag) != line.npos; });
  });
  return lines;
}

TEST(Measurements, SaveWhatTheyLoadedAndSoDoTheirClones) {
  const std::pair<std::string, std::string> cases[] = {
      {"qoNote", R"(<Position x="1" y="2" z="3"/><Text Value="title"/><Description Value="about"/>)"},
      {"qoPick", R"(<Position x="1" y="2" z="3"/>)"},
      {"Angle", R"(<Pick1 x="1"/><Pick2 y="2"/><Pick3 z="3"/>)"},
      {"Advanced", R"(<Pick1 x="1"/><Pick2 y="2"/><Normal1 z="1"/><Normal2 x="-1"/><ShowStyle Value="5"/>)"},
      {"SinglePointMeasurement", CylinderPick},
      {"qoDistance", CylinderPick + PlainPick},
      {"qoDistance", CylinderPick + PlainPick + snap(R"(Direction="Y" ResolutionMode="Axis")", "<SnapFrameGlobal/>")},
      {"qoDistance", CylinderPick + PlainPick + snap(R"(Direction="Z" ResolutionMode="Auto")", "<SnapFrameGlobal/>")},
      {"qoDistance", CylinderPick + PlainPick +
                         snap(R"(Direction="X" ResolutionMode="Plane")",
                              R"(<SnapFrameFixed><R xx="0" xy="-1" yx="1" yy="0"/></SnapFrameFixed>)")},
  };
  // The fields of the kind come first and the common ones after them, inside one element named by
  // the tag. A failure prints tag and fields, since three of the cases share the tag qoDistance.
  for (const auto& [tag, fields] : cases) {
    SCOPED_TRACE(tag + fields);
    CpzpDocument document;
    ASSERT_TRUE(parseText(
        CpzpParser(),
        "<Kestrava><Measurements><" + tag + '>' + fields + CommonFields + "</" + tag + "></Measurements></Kestrava>",
        document));
    const CpzpMeasurements& section = *document.GetKestrava()->GetMeasurements();
    PZProjectData project;
    ProjectMeasurements reader(&project);
    reader.read(&section);
    project.createMeasurements(reader.getRecords());
    // Set after the measurements are made and before they are saved. Positions in the XML are
    // project coordinates, so a save that wrote them relative to the geo-reference would be off by
    // (100, 200, 300) and fail the comparison.
    project.setGeoReference({100, 200, 300});
    ASSERT_THAT(project.getMeasurements(), SizeIs(1));
    const qoMeasurement& measurement = *project.getMeasurements()[0];
    EXPECT_THAT(saved(measurement), ElementsAreArray(outline(section)));

    const auto clone = measurement.clone();
    EXPECT_THAT(withoutIdentity(saved(*clone)), ElementsAreArray(withoutIdentity(outline(section))));
    EXPECT_EQ(clone->getValueText(), measurement.getValueText());
    EXPECT_EQ(clone->getAnchorPosition(), measurement.getAnchorPosition());
    EXPECT_EQ(clone->getBoundingBox(), measurement.getBoundingBox());
    EXPECT_EQ(clone->getAnnotationInfo().title, L"title");
    EXPECT_NE(clone->getAnnotationInfo().id, measurement.getAnnotationInfo().id);
  }
}

TEST(Measurements, AreCreatedKindByKindWithTheirValuesAnchorsAndBounds) {
  const UnitScope unit(PZUnitService::Metres, 3);
  const PZUUID preview;
  Records records;
  // The values follow from these numbers. The angle at the origin between (3, 0, 0) and (3, 3, 0)
  // is 45°, and its anchor is the mean of the three points, (2, 1, 0). The normals (0, 0, 9) and
  // (-√3, 0, 1) give cos = 9 / (9 · 2) = 0.5, so 60°. The column of radius 1 at (2, 4, 12) is
  // measured at x = 3, and (3, 4, 12) has length 13.
  records.notes = {{{.guid = PZUUID::CreateLegacyString(preview)}, L"Leak", L"", {1, 2, 3}}};
  records.distances = {{{}, pointAt({}), columnAt({2, 4, 12}, 1, preview)}};
  records.singlePoints = {{{}, columnAt({}, 0.25)}};
  records.angles = {{{}, {3, 0, 0}, {}, {3, 3, 0}}};
  records.advanced = {{{}, {2, 0, 0}, {1, 5, std::sqrt(3)}, {0, 0, 9}, {-std::sqrt(3), 0, 1}}};
  records.picks = {{{}, {4, 5, 6}}};
  records.markups = {{.visible = false,
                      .scanId = PZUUID::CreateLegacyString(preview),
                      .style = 2,
                      .vertices = {{}, {}, {}},
                      .triangles = {{0, 1, 2}}}};
  PZProjectData project;
  project.createMeasurements(records);
  // The record's endpoint moves after the measurement was made from it. The expected anchor stays
  // at (0.25, 0, 0), so the measurement must hold an endpoint of its own and not share the
  // record's.
  records.singlePoints[0].endpoint->setPosition({9, 9, 9});
  project.setGeoReference({0, 0, 100});

  // The rows stand in the order in which the project creates the kinds, which differs from the
  // order of the records above. Anchors are project coordinates, while bounds are relative to the
  // geo-reference, hence the 100 taken from z. Notes, picks and single points reach 0.25 to each
  // side of their anchor: the note at z = 3 spans -97.25 to -96.75.
  const struct {
    int type;
    const wchar_t* value;
    PZVector3d anchor, min, max;
  } expected[] = {
      {1, L"45.00°", {2, 1, 0}, {0, 0, -100}, {3, 3, -100}},
      {2, L"Leak", {1, 2, 3}, {0.75, 1.75, -97.25}, {1.25, 2.25, -96.75}},
      {0, L"13.000 m", {1.5, 2, 6}, {0, 0, -100}, {3, 4, -88}},
      {5, L"Ø 0.500 m", {0.25, 0, 0}, {0, -0.25, -100.25}, {0.5, 0.25, -99.75}},
      {2, L"", {4, 5, 6}, {3.75, 4.75, -94.25}, {4.25, 5.25, -93.75}},
      {1, L"60.00°", {}, {1, 0, -100}, {2, 5, std::sqrt(3) - 100}},
  };
  const auto& measurements = project.getMeasurements();
  ASSERT_EQ(measurements.size(), std::size(expected));
  for (size_t i = 0; const auto& [type, value, anchor, min, max] : expected) {
    SCOPED_TRACE(i);
    const qoMeasurement& measurement = *measurements[i++];
    EXPECT_EQ(measurement.getType(), type);
    EXPECT_EQ(measurement.getValueText(), value);
    EXPECT_THAT(measurement.getAnchorPosition(), isNear(anchor));
    EXPECT_THAT(measurement.getBoundingBox().getMin(), isNear(min));
    EXPECT_THAT(measurement.getBoundingBox().getMax(), isNear(max));
  }
  EXPECT_EQ(measurements[1]->getAnnotationInfo().id, preview);
  // The note's record has an empty description, and the saved element then leaves the Description
  // child out instead of writing an empty one.
  EXPECT_THAT(saved(*measurements[1]),
              Not(Contains(Truly([](auto& line) { return line.starts_with(L">Description"); }))));
  EXPECT_THAT(measurements[2]->getQualityPreviewIds(), ElementsAre(preview));

  const PZMarkup& markup = *project.getMarkups().at(0);
  EXPECT_EQ(markup.getScanId(), preview);
  EXPECT_FALSE(markup.isVisible() || markup.getStyle());
  EXPECT_THAT(markup.getMesh(), FieldsAre(SizeIs(3), IsEmpty(), ElementsAre(ElementsAre(0, 1, 2))));

  project.clear();
  EXPECT_TRUE(project.getMeasurements().empty() && project.getMarkups().empty());
  // A label that is added as a plain scene node is listed among the measurements as well, but it
  // writes nothing when it is saved.
  project.addSceneNode(std::make_unique<PZPointLabel>(&project));
  EXPECT_THAT(saved(*project.getMeasurements().at(0)), IsEmpty());
}

TEST(DistanceMeasurement, TrustsItsRecordUntilItIsResolvedInItsMode) {
  // A quarter turn about z, so its x axis is the project's y.
  const auto turned = std::make_shared<SnapFrameFixed>(PZRotationMatrix::fromDegrees({0, 0, 90}));
  // For the end (3, 4, 12) the x axis of the turned frame measures y, so 4, and the plane across z
  // measures √(3² + 4²) = 5. A column of radius 1 stands upright, so it takes 1 off horizontal
  // distances and nothing off z. Without a frame that leaves 5 - 1 = 4 across and 12 up. The mode
  // 9 and the axis 7 are outside their enums and give the distance along z.
  const struct {
    std::shared_ptr<SnapFrame> frame;
    ResolutionMode mode;
    SnapAxis axis;
    double toPoint, toColumn;
  } cases[] = {
      {nullptr, ResolveAlongAxis, SnapAxisZ, 13, std::hypot(4, 12)},
      {turned, ResolveAlongAxis, SnapAxisX, 4, 3},
      {turned, ResolveInPlane, SnapAxisZ, 5, 4},
      {turned, ResolveAuto, SnapAxisZ, 12, 12},
      {turned, ResolutionMode(9), SnapAxisZ, 12, 12},
      {turned, ResolveAuto, SnapAxis(7), 12, 12},
  };
  for (const auto& [frame, mode, axis, toPoint, toColumn] : cases) {
    for (const auto& [end, metres] : {std::pair(pointAt({3, 4, 12}), toPoint), {columnAt({3, 4, 12}, 1), toColumn}}) {
      SCOPED_TRACE(PrintToString(std::tuple(mode, axis, metres)));
      qoDistanceMeasurement distance(nullptr);
      distance.loadFromRecord({{}, pointAt({}), end, frame, mode, axis, {0, 0, 77}});
      // Before it is resolved, a snapped distance takes the snap coordinate from the record as it
      // stands, here 77 from the origin, although no mode would give that. Without a frame the
      // end's position counts.
      EXPECT_DOUBLE_EQ(distance.getDistance(), frame ? 77 : end->getPosition().length());
      resolveMeasurementEndpoints(distance.getResolverRenderer(), distance);
      distance.updateBoundingBox();
      EXPECT_NEAR(distance.getDistance(), metres, 1e-6);
    }
  }
}

TEST(AdvancedMeasurement, PutsTheDistanceInItsTitleWhateverThePrecision) {
  // The points lie 5 m apart. In inches that is 5 / 0.0254 = 196.85, and in millimetres the title
  // has no decimals whatever the precision. The huge precision is cut to 12 decimals. At scale 1e7
  // the distance is 5e10 mm, which does not fit an int32_t and stays at its largest value.
  const std::tuple<int32_t, int32_t, double, const wchar_t*> cases[] = {
      {PZUnitService::Metres, 1, 1, L"5.0"},
      {PZUnitService::Inches, 2, 1, L"196.85"},
      {PZUnitService::Millimetres, 2, 1, L"5000"},
      {2, 2, 1, L""},
      {PZUnitService::Metres, 100'000'000, 1, L"5.000000000000"},
      {PZUnitService::Millimetres, 2, 1e7, L"2147483647"},
  };
  for (const auto& [type, precision, scale, title] : cases) {
    const UnitScope unit(type, 7);
    PZProjectData project;
    // The camera's distance and far plane grow with the scale, so the far point, 5e7 m away in the
    // last case, stays within the range of the camera.
    dynamic_cast<qoQuendaCamera&>(*project.getActiveCamera()).onLoad({.distance = 20 * scale, .farPlane = 99 * scale});
    qoMeasurement& faces =
        addMeasurement(project, &Records::advanced, {{.precision = precision}, {}, PZVector3d(3, 4, 0) * scale});
    EXPECT_EQ(faces.draw(nullptr, nullptr, 0), 1);
    EXPECT_EQ(faces.getAnnotationInfo().title, title);
    EXPECT_EQ(faces.getValueText(), L"180.00°");
  }
}

TEST(Measurements, SaveNothingWhenTheyLackAnEndpoint) {
  PZProjectData project;
  EXPECT_THAT(saved(addMeasurement(project, &Records::distances, {{}, pointAt({}), nullptr})), IsEmpty());
  EXPECT_THAT(saved(addMeasurement(project, &Records::distances, {{}, nullptr, pointAt({})})), IsEmpty());
  EXPECT_THAT(saved(*addMeasurement(project, &Records::singlePoints, {}).clone()), IsEmpty());
  // The single point without an endpoint is the last one added, and its anchor falls back to the
  // origin.
  EXPECT_EQ(project.getMeasurements().back()->getAnchorPosition(), PZVector3d());
}

}  // namespace

}  // namespace Kestrava::Tests

/*
 * Feeds small XML fragments through the real parser and checks the records that
 * ProjectMeasurements builds from them. A shared helper wraps each fragment in the document root,
 * parses it, runs the reader and returns its record lists; two narrower helpers build on it to get
 * a single endpoint or a single distance. The tests then cover full input, defaults for absent
 * input, entries that must be dropped, and fallbacks for incomplete endpoints and snap settings.
 * Only the snap frame test supplies an owner, because a global frame depends on the project's
 * transform.
 */
#include <quillora/project/PZProjectData.h>
#include <quillora/project/measurement/endpoints/DesktopCylinderEndpoint.h>
#include <quillora/projectfile/elements/RootElements.h>
#include <quillora/projectfile/loading/measurements/ProjectMeasurements.h>
#include <quillora/projectfile/reader/CpzpDocument.h>
#include <quillora/projectfile/reader/CpzpParser.h>

#include "tests/support/Xml.h"

namespace Kestrava::Tests {
namespace {

// The XML below spells these ids in lower case, in upper case and in braces, so comparing against
// them also checks that all three forms parse to the same value.
const PZUUID IdA("0a1b2c3d-0000-4000-8000-00000000000a");
const PZUUID IdB("0a1b2c3d-0000-4000-8000-00000000000b");

// The checks here are EXPECT rather than ASSERT because a fatal assertion needs a function that
// returns void. Since the result code must be Ok, every test that uses this helper also shows that
// dropped entries do not make the whole read fail.
MeasurementRecords readRecords(const std::string& xml, const PZEngineState* owner = nullptr) {
  CpzpDocument document;
  EXPECT_TRUE(parseText(CpzpParser(), "<Kestrava><Measurements>" + xml + "</Measurements></Kestrava>", document));
  ProjectMeasurements reader(owner);
  EXPECT_EQ(reader.read(document.GetKestrava()->GetMeasurements()), PZCode::Ok);
  return reader.getRecords();
}

size_t countOf(const MeasurementRecords& records) {
  return records.notes.size() + records.distances.size() + records.singlePoints.size() + records.angles.size() +
         records.advanced.size() + records.picks.size() + records.markups.size();
}

// The coordinates 1, 2, 3 sit on Pick1 itself, while the argument becomes its child. Using at(0)
// makes a dropped measurement throw instead of reading past the end.
std::shared_ptr<PZEndpoint> readEndpoint(const std::string& position) {
  const std::string pick = "<Pick1 x='1' y='2' z='3'>" + position + "</Pick1>";
  return readRecords("<SinglePointMeasurement>" + pick + "</SinglePointMeasurement>").singlePoints.at(0).endpoint;
}

// Absent coordinates read as zero, so the picks lie at (1, 0, 0) and (0, 2, 0). The snap tests
// rely on these two points.
DistanceRecord readDistance(const std::string& snap, const PZEngineState* owner = nullptr) {
  return readRecords("<qoDistance><Pick1 x='1'/><Pick2 y='2'/>" + snap + "</qoDistance>", owner).distances.at(0);
}

TEST(ProjectMeasurements, ReadsWhatAllKindsShareAndDefaultsWhatIsMissing) {
  const std::vector<NoteRecord> notes = readRecords(R"(
    <qoNote>
      <Position x="1" y="2" z="3"/><Text Value="text"/><Description Value="more"/>
      <Visible Value="0"/><NodeName Value="node"/><Precision Value="4"/><Units Value="19"/><Path Value="a/b"/>
      <TextColor r="0.5" g="0.25" b="1"/><LineColor g="1"/><FillColor b="0.5"/>
      <MeasurementSource Value="7"/><HasConverted Value="256"/><GUID Value="own"/><Relate25DGUID Value="related"/>
      <AnnotationInfo ID="0a1b2c3d-0000-4000-8000-00000000000a" Title="title" Description="about"
                      SourceX="4" SourceY="5" SourceZ="6">
        <AnnotationAttachments><GUID Value="0A1B2C3D-0000-4000-8000-00000000000B"/><GUID/></AnnotationAttachments>
        <AnnnotationTags><GUID Value="0A1B2C3D-0000-4000-8000-00000000000A"/></AnnnotationTags>
      </AnnotationInfo>
    </qoNote>
    <qoNote><Position/><GUID Value="{0A1B2C3D-0000-4000-8000-00000000000B}"/></qoNote>)")
                                            .notes;
  // Fatal on purpose: the code below indexes both notes.
  ASSERT_THAT(notes, SizeIs(2));

  const NoteRecord& full = notes[0];
  EXPECT_EQ(full.position, PZVector3d(1, 2, 3));
  EXPECT_THAT((std::array{full.text, full.description, full.nodeName, full.path, full.guid, full.relate25DGuid}),
              ElementsAre(L"text", L"more", L"node", L"a/b", L"own", L"related"));
  // HasConverted is 256 in the input, so any nonzero number must count as true; narrowing it to
  // one byte first would give false.
  EXPECT_THAT(std::tie(full.visible, full.precision, full.unitType, full.measurementSource, full.hasConverted),
              FieldsAre(false, 4, 19, 7, true));
  // A colour channel that is left out becomes 0, but alpha becomes 1: a line colour with only
  // g="1" reads as (0, 1, 0, 1).
  EXPECT_THAT(std::tie(full.textColor, full.lineColor, full.fillColor),
              FieldsAre(PZVector4f(0.5, 0.25, 1, 1), PZVector4f(0, 1, 0, 1), PZVector4f(0, 0, 0.5, 1)));
  EXPECT_TRUE(full.hasAnnotationInfo);
  // An attachment GUID without a value is kept as a nil id rather than skipped. The tags arrive
  // through an element spelled AnnnotationTags, so that spelling in the input must stay.
  EXPECT_EQ(full.annotationInfo,
            (AnnotationInfo{IdA, L"title", L"about", L"", {4, 5, 6}, {IdB, PZUUID::nil()}, {IdA}}));

  const NoteRecord& bare = notes[1];
  EXPECT_TRUE(bare.visible);
  EXPECT_EQ(bare.textColor, DefaultTextColor);
  EXPECT_FALSE(bare.hasAnnotationInfo);
  // Without an AnnotationInfo element the id comes from the note's own GUID. The first note shows
  // the other case, where the element's ID wins over the GUID "own".
  EXPECT_EQ(bare.annotationInfo.id, IdB);
}

TEST(ProjectMeasurements, ReadsThePointsOfAnglesAndPicks) {
  const MeasurementRecords records = readRecords(R"(
    <Angle><Pick1 x="1"/><Pick2 y="2"/><Pick3 z="3"/></Angle>
    <Advanced><Pick1 x="1"/><Pick2 y="2"/><Normal1 z="3"/><Normal2 x="4"/><ShowStyle Value="5"/></Advanced>
    <qoPick><Position x="1" y="2" z="3"/><Position x="9"/></qoPick>
    <PZ25DNote><Position/></PZ25DNote><PZ25DDistance><Pick1/><Pick2/></PZ25DDistance>)");
  // Angle, Advanced and qoPick give one record each; the two 25D elements add nothing to the
  // counted lists.
  EXPECT_EQ(countOf(records), 3);
  const AngleRecord& angle = records.angles.at(0);
  EXPECT_THAT(std::tie(angle.pick1, angle.pick2, angle.pick3),
              FieldsAre(isNear({1, 0, 0}), isNear({0, 2, 0}), isNear({0, 0, 3})));
  // The normals keep their input lengths of 3 and 4; they are not scaled to unit length.
  const AdvancedRecord& faces = records.advanced.at(0);
  EXPECT_THAT(std::tie(faces.firstPick, faces.secondPick, faces.firstNormal, faces.secondNormal, faces.showStyle),
              FieldsAre(isNear({1, 0, 0}), isNear({0, 2, 0}), isNear({0, 0, 3}), isNear({4, 0, 0}), 5));
  // With two Position children the first one is used.
  EXPECT_EQ(records.picks.at(0).position, PZVector3d(1, 2, 3));
}

TEST(ProjectMeasurements, GivesAMarkupOneNormalForEachVertex) {
  const std::vector<MarkupRecord> markups = readRecords(R"(
    <PZMarkup scanID="scan" visible="1" style="3">
      <FillColor r="1"/><AnnotationInfo Title="title"/>
      <VertexList><Vertex x="1"/><Vertex y="2"/></VertexList>
      <NormalList><Normal z="1"/></NormalList>
      <TriangleMesh><Triangle V1="-1" V2="0" V3="1"/></TriangleMesh>
    </PZMarkup>
    <PZMarkup>
      <VertexList><Vertex/></VertexList><NormalList><Normal x="1"/><Normal/></NormalList><TriangleMesh/>
    </PZMarkup>)")
                                                .markups;
  ASSERT_THAT(markups, SizeIs(2));
  // FieldsAre matches by position, so the order follows the record's members. Two vertices with
  // one normal get a zero normal as filler, and the triangle index -1 is passed on unchanged.
  EXPECT_THAT(markups[0], FieldsAre(true, L"scan", 3, PZVector4f(1, 0, 0, 1), Field(&AnnotationInfo::title, L"title"),
                                    ElementsAre(isNear({1, 0, 0}), isNear({0, 2, 0})),
                                    ElementsAre(isNear({0, 0, 1}), isNear({})), ElementsAre(ElementsAre(-1, 0, 1))));
  // An absent visible attribute means hidden for a markup, whereas a note without Visible is
  // shown.
  EXPECT_FALSE(markups[1].visible);
  // One vertex with two normals: the surplus normal is cut.
  EXPECT_THAT(markups[1].normals, ElementsAre(isNear({1, 0, 0})));
}

TEST(ProjectMeasurements, DropsOnlyTheEntryThatLacksItsGeometry) {
  // Lists the children each kind cannot do without. NormalList is not among them, so a markup
  // without normals still counts; empty elements are enough.
  const std::pair<std::string, std::vector<std::string>> kinds[] = {
      {"qoNote", {"Position"}},
      {"qoDistance", {"Pick1", "Pick2"}},
      {"SinglePointMeasurement", {"Pick1"}},
      {"Angle", {"Pick1", "Pick2", "Pick3"}},
      {"Advanced", {"Pick1", "Pick2", "Normal1", "Normal2"}},
      {"qoPick", {"Position"}},
      {"PZMarkup", {"VertexList", "TriangleMesh"}},
  };
  for (const auto& kind : kinds) {
    // Builds an entry from empty children, leaving out the named one: for qoDistance without Pick1
    // it gives a qoDistance holding only Pick2. An empty name matches no child and yields the
    // complete entry.
    const auto entryWithout = [&](const std::string& missing) {
      std::string xml = '<' + kind.first + '>';
      for (const std::string& child : kind.second) xml += child == missing ? "" : '<' + child + "/>";
      return xml + "</" + kind.first + '>';
    };
    for (const std::string& child : kind.second) {
      // The incomplete entry comes first, so a count of 1 shows that reading carries on past it.
      EXPECT_EQ(countOf(readRecords(entryWithout(child) + entryWithout(""))), 1) << kind.first << ' ' << child;
    }
  }
  EXPECT_EQ(ProjectMeasurements(nullptr).read(nullptr), PZCode::Failed);
}

TEST(ProjectMeasurements, ReadsACylinderEndpointWithItsQuality) {
  const auto read = readEndpoint(R"(
    <Position x="9" EndPointType="ENDPOINT_TYPE_CYLINDER">
      <CylinderEndPoint CylinderSnapMode="CSNAP_MODE_OUTER" QualityPreviewUUID="0A1B2C3D-0000-4000-8000-00000000000A">
        <Cylinder radius="0.5" length="8" CenterX="4" CenterY="5" CenterZ="6" AxisX="7" AxisY="8" AxisZ="9">
          <FEQualityMetric meanDistanceDeviation="1" standardDistanceDeviation="2" meanAngleDeviation="3"
                           standardAngleDeviation="4" coverage="5">
            <R xx="1" xy="2" xz="3" yx="4" yy="5" yz="6" zx="7" zy="8" zz="9"/>
          </FEQualityMetric>
        </Cylinder>
      </CylinderEndPoint>
    </Position>)");
  // The reference points into the object held by read, which must therefore stay in scope. A wrong
  // endpoint type makes the cast throw.
  const auto& endpoint = dynamic_cast<const DesktopCylinderEndpoint&>(*read);
  // The point comes from Pick1; the x="9" on the nested Position is ignored.
  EXPECT_EQ(endpoint.getPosition(), PZVector3d(1, 2, 3));
  EXPECT_EQ(endpoint.getCylinder(), PZCylinder({{4, 5, 6}, {7, 8, 9}}, 0.5));
  EXPECT_EQ(endpoint.getSnapMode(), CylinderSnapOuter);
  EXPECT_EQ(endpoint.getQualityPreviewId(), IdA);
  const PZCylinderQualityMetric& metric = endpoint.getQualityMetric();
  EXPECT_THAT(std::tie(metric.meanDistanceDeviation, metric.standardDistanceDeviation, metric.meanAngleDeviation,
                       metric.standardAngleDeviation, metric.coverage),
              FieldsAre(1, 2, 3, 4, 5));
  // Nine different values in row order, so a transposed matrix would be noticed.
  EXPECT_THAT(metric.covariance.toCovarianceMatrix(), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9));
}

TEST(ProjectMeasurements, MakesWhatItCanOfAnIncompleteEndpoint) {
  const auto cylindrical = [](const std::string& children) {
    return "<Position EndPointType='ENDPOINT_TYPE_CYLINDER'>" + children + "</Position>";
  };
  // A cylinder needs both the type attribute and a Cylinder element. Each case lacks at least one,
  // and the pick's point survives as a plain coordinate endpoint.
  for (const std::string& position : {cylindrical(""),
                                      cylindrical("<CylinderEndPoint/>"),
                                      std::string(),
                                      {"<Position><CylinderEndPoint><Cylinder/></CylinderEndPoint></Position>"}}) {
    const auto endpoint = readEndpoint(position);
    EXPECT_TRUE(std::dynamic_pointer_cast<PZCoordinateEndpoint>(endpoint)) << position;
    EXPECT_EQ(endpoint->getPosition(), PZVector3d(1, 2, 3));
  }
  // An empty Cylinder is enough for a cylinder endpoint; a missing metric, or one without a
  // matrix, leaves the covariance at zero.
  for (const std::string cylinder : {"<Cylinder/>", "<Cylinder><FEQualityMetric/></Cylinder>"}) {
    const auto read = readEndpoint(cylindrical("<CylinderEndPoint>" + cylinder + "</CylinderEndPoint>"));
    const auto& endpoint = dynamic_cast<const DesktopCylinderEndpoint&>(*read);
    EXPECT_EQ(endpoint.getSnapMode(), CylinderSnapCenter);
    EXPECT_EQ(endpoint.getQualityPreviewId(), PZUUID::nil());
    EXPECT_THAT(endpoint.getQualityMetric().covariance.toCovarianceMatrix(), Each(0));
  }
}

TEST(ProjectMeasurements, ReadsHowADistanceSnaps) {
  // The last row holds unknown words, which fall back to the Z axis and automatic resolution.
  const std::tuple<std::string, SnapAxis, ResolutionMode> cases[] = {
      {"Direction='X' ResolutionMode='Axis'", SnapAxisX, ResolveAlongAxis},
      {"Direction='Y' ResolutionMode='Plane'", SnapAxisY, ResolveInPlane},
      {"Direction='Z' ResolutionMode='Auto'", SnapAxisZ, ResolveAuto},
      {"Direction='W' ResolutionMode='Other'", SnapAxisZ, ResolveAuto},
  };
  for (const auto& [attributes, axis, mode] : cases) {
    const DistanceRecord record = readDistance("<OrthoSnap " + attributes + "><SnapCoordinate z='7'/></OrthoSnap>");
    EXPECT_THAT(std::tie(record.snapDirection, record.resolutionMode, record.snapCoordinate, record.snapFrame),
                FieldsAre(axis, mode, isNear({0, 0, 7}), IsNull()));
    EXPECT_EQ(record.firstEndpoint->getPosition(), PZVector3d(1, 0, 0));
  }
  // Without a SnapCoordinate the second pick's position is used.
  EXPECT_EQ(readDistance("<OrthoSnap/>").snapCoordinate, PZVector3d(0, 2, 0));
}

TEST(ProjectMeasurements, ReadsEachKindOfSnapFrame) {
  PZProjectData project;
  project.setToGlobalFromWorld({PZRotationMatrix::fromDegrees({0, 0, 90}), {}});
  const auto frameOf = [&](const std::string& child) {
    return readDistance("<OrthoSnap><SnapFrame>" + child + "</SnapFrame></OrthoSnap>", &project).snapFrame;
  };
  // Dereferences the frame, so it suits only children that produce one; the empty case goes
  // through frameOf.
  const auto xAxisOf = [&](const std::string& child) { return frameOf(child)->getRotation().getColumn(SnapAxisX); };
  EXPECT_EQ(frameOf(""), nullptr);
  // A counterclockwise quarter turn about Z takes x to (0, 1, 0), so (0, -1, 0) belongs to the
  // inverse of the project's rotation.
  EXPECT_THAT(xAxisOf("<SnapFrameGlobal Value='0'/>"), isNear({0, -1, 0}));
  // A fixed frame without a matrix is unrotated.
  EXPECT_THAT(xAxisOf("<SnapFrameFixed/>"), isNear({1, 0, 0}));
  // The x axis is the column xx, yx, zx, here 0, 1 and an absent 0. Reading the row instead would
  // give (0, -1, 0).
  EXPECT_THAT(xAxisOf("<SnapFrameFixed><R xx='0' xy='-1' yx='1' yy='0'/></SnapFrameFixed>"), isNear({0, 1, 0}));
}

}  // namespace
}  // namespace Kestrava::Tests

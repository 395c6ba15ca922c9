/*
 * Parses short XML texts and checks what the typed getters, the written attributes and IsDefault
 * make of them. Most tests take a document from parsed, go down from its root, and compare values
 * with the text above them. Others build elements through their Create methods to see which calls
 * are refused. The first test covers the whole schema, the rest cover the exceptions: odd names,
 * defaults, unexpected content and exclusive groups.
 */
#include <quillora/projectfile/elements/CommentElements.h>
#include <quillora/projectfile/elements/RootElements.h>
#include <quillora/projectfile/reader/CpzpDocument.h>
#include <quillora/projectfile/reader/CpzpParser.h>

#include "tests/support/WholeSchema.h"
#include "tests/support/Xml.h"

namespace Kestrava::Tests {
namespace {

// Tests that keep references to elements hold the returned document in a local; the table checks
// finish within one expression, while the temporary still lives.
constexpr auto parsed = parsedWith<CpzpParser, CpzpDocument>;

TEST(ProjectFile, EveryClassRoundTripsUnderEachOfItsParents) {
  // The round trip visits only classes the schema lists, so a class that dropped out would go
  // unnoticed without this count. It changes whenever a class is added or removed.
  EXPECT_EQ(CpzpParser::GetSchema().GetClasses().size(), 358);
  expectWholeSchemaToRoundTrip(CpzpParser::GetSchema());
}

TEST(ProjectFile, ReadsTagsThatDifferFromTheirClassNames) {
  const auto document = parsed(R"(
    <Kestrava Version="1.2">
      <Nodes><VoxelTreeRunTime Id="a">
        <Translation x="1.5e3m"/><Scale/><Color R="0.5" r="1"/><NumPoints Value="99999999999999999999999"/>
      </VoxelTreeRunTime></Nodes>
      <VistrelHomeCamera><Eye X="2" y="3"/><leftFOV/><orthoWidth/></VistrelHomeCamera>
      <ViewStates><ViewState><VisibleAnnotations><GUID Value="seen"/></VisibleAnnotations></ViewState></ViewStates>
      <Measurements><qoNote>
        <AnnotationInfo><AnnotationTags/><AnnnotationTags><GUID Value="tag"/></AnnnotationTags></AnnotationInfo>
      </qoNote></Measurements>
      <Project>
        <map><tform><T y="4"/><R xy="5"/><S z="6"/></tform><BoundingBox/><bounds maxx="7"/></map>
        <VirtualScan><Camera/><camera cameraUpZ="8"/></VirtualScan>
      </Project>
    </Kestrava>)");
  const CpzpKestrava& root = *document->GetKestrava();
  EXPECT_EQ(root.GetVersion(), L"1.2");

  const CpzpVoxelTreeRunTime& scan = *root.GetVoxelTreeNodes()->GetVoxelTreeRunTimeAt(0);
  // The number is read as far as it goes and the trailing unit is ignored: 1.5e3m gives 1500.
  EXPECT_EQ(scan.GetVoxelTreeTranslation()->GetX(), 1500);
  // A missing scale component reads as 0 in this class, not as 1.
  EXPECT_EQ(scan.GetVoxelTreeScale()->GetX(), 0);
  EXPECT_EQ(scan.GetColor()->GetR(), 0.5);
  // Kept as text, since the value would overflow a 64-bit integer.
  EXPECT_EQ(scan.GetNumPoints()->GetValue(), L"99999999999999999999999");

  const CpzpVistrelHomeCamera& home = *root.GetVistrelHomeCamera();
  // Attribute names are case-sensitive: Eye takes X but not the lower-case y, so Y keeps its
  // default of 0.
  EXPECT_EQ(writtenAttributes(*home.GetEye()), LR"( X="2" Y="0" Z="0")");
  EXPECT_EQ(home.GetLeftFOV()->GetValue(), 45);
  EXPECT_EQ(home.GetOrthoWidth()->GetValue(), 1024);

  EXPECT_EQ(root.GetViewStates()->GetViewStateAt(0)->GetVisibleAnnnotations()->GetGUIDAt(0)->GetValue(), L"seen");
  const CpzpAnnotationInfo& annotation = *root.GetMeasurements()->GetQoNoteAt(0)->GetAnnotationInfo();
  // The list comes from the tag with three n's; the correctly spelled one before it is empty and
  // would yield no GUID.
  EXPECT_EQ(annotation.GetAnnotationTags()->GetGUIDAt(0)->GetValue(), L"tag");

  const CpzpElevationMap& map = *root.GetProject()->GetElevationMapAt(0);
  EXPECT_EQ(map.GetTransform()->GetTranslation()->GetY(), 4);
  EXPECT_EQ(map.GetTransform()->GetRotation()->GetXy(), 5);
  EXPECT_EQ(map.GetTransform()->GetScaling()->GetZ(), 6);
  // Filled from the bounds tag. The BoundingBox tag, although named like the getter, does not
  // supply it.
  EXPECT_EQ(map.GetBoundingBox()->GetMaxx(), 7);
  EXPECT_EQ(root.GetProject()->GetVirtualScanLocationsAt(0)->GetCameraParameters()->GetCameraUpZ(), 8);
}

TEST(ProjectFile, NumbersTheStopsAndLabelsOfARamp) {
  const auto document = parsed(R"(
    <Kestrava><ActiveColorRamp>
      <Colors><color_09 r="9"/><color_10 r="1"/><color_010 r="10"/><color_049 t="0.5"/><color_050/></Colors>
      <Labels><label_00 Value="2"/><label_021 Value="21"/></Labels>
    </ActiveColorRamp></Kestrava>)");
  const CpzpActiveColorRamp& ramp = *document->GetKestrava()->GetActiveColorRamp();
  const CpzpColors& colors = *ramp.GetColors();
  EXPECT_EQ(colors.GetColor_010()->GetR(), 10);
  // The digits are a fixed 0 followed by the plain index, so 9 is color_09 and 10 is color_010.
  // The tag color_10 is a different name and does not set stop 10.
  EXPECT_EQ(colors.GetColorAt(9)->GetR(), 9);
  EXPECT_EQ(colors.GetColorAt(49), colors.GetColor_049());
  EXPECT_EQ(colors.GetColorAt(8), nullptr);
  // Stops end at 49, so color_050 is not taken as one; an index without a stop gives null, as 8
  // does above.
  EXPECT_EQ(colors.GetColorAt(50), nullptr);
  EXPECT_EQ(ramp.GetLabels()->GetLabel_00()->GetValue(), 2);
  EXPECT_EQ(ramp.GetLabels()->GetLabelAt(21)->GetValue(), 21);
}

TEST(ProjectFile, WritesDefaultsAndFallbacksAsStoredFilesHaveThem) {
  // Attributes come out in the schema's order, and each class decides which defaults are written.
  // R leaves out what equals the identity, so xx = 1 and xy = -0 vanish while yy = 0 stays.
  // Unknown words are dropped or replaced by a default: status='ok' disappears, an empty mergeType
  // becomes MERGE_TYPE_SCAN, and isReg='true' is no number and becomes 0.
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"<Kestrava/>", LR"( Version="1.0")"},
      {"<Project/>", LR"( ver="1.0.0" app="Kestrava Tovik" path="" cache="")"},
      {"<UnitType/>", LR"( Value="1" IsSurveyMode="0")"},
      {"<Visible/>", LR"( Value="1")"},
      {"<PZMarkup/>", LR"( scanID="" visible="0" style="0")"},
      {"<ViewState PointSize='3'/>", LR"( ID="" Title="" PointSize="3")"},
      {"<ViewState25D/>",
       LR"( ID="" Title="" ScanID="" DirectionX="0" DirectionY="1" DirectionZ="0" FOV="1.5707963268")"},
      {"<GlobalTransform m12='1'/>",
       LR"( m11="0" m21="0" m31="0" m41="0" m12="1" m22="0" m32="0" m42="0")"
       LR"( m13="0" m23="0" m33="0" m43="0" m14="0" m24="0" m34="0" m44="0")"},
      {"<R xx='1' xy='-0' yy='0'/>", LR"( yy="0")"},
      {"<tform t='-1'/>", LR"( t="-1")"},
      {"<Position EndPointType='endpoint_type_cylinder'/>", LR"( x="0" y="0" z="0")"},
      {"<OrthoSnap Direction='x' ResolutionMode='Auto'/>", LR"( ResolutionMode="Auto")"},
      {"<LaserRegInfo status='ok' level='FINE_ALIGNED' isReg='true'/>", LR"( isReg="0" level="FINE_ALIGNED")"},
      {"<RegMergeInfo mergeType=''/>", LR"( ltId="" rtId="" mergeType="MERGE_TYPE_SCAN")"},
      {"<monument/>", LR"( monumentId="" markerType="4" enabled="1" adjustmentAvgResidual="0")"},
      {"<ShotInfo hash='h'/>", LR"( id="" path="" relativePath="" hash="h")"}};
  for (const auto& [xml, written] : cases) EXPECT_EQ(writtenAttributes(*parsed(xml)->GetRoot()), written) << xml;
}

TEST(ProjectFile, TellsWhatIsDefault) {
  // Defaults are judged by value in a tform, where -0 equals 0 and a scale of 1 is neutral but 0
  // is not. Elsewhere presence can be enough: an empty OperationFlag or Colors child already makes
  // its parent differ.
  const std::pair<const char*, bool> cases[] = {
      {"<GridTransform><tform><T x='-0'/><R/><S x='1'/></tform></GridTransform>", true},
      {"<GridTransform><tform><S x='0'/></tform></GridTransform>", false},
      {"<tform t='1'/>", false},
      {"<ClipManager><MultiSpatialFilter/></ClipManager>", true},
      {"<ClipManager><MultiSpatialFilter><OperationFlag/></MultiSpatialFilter></ClipManager>", false},
      {"<ActiveColorRamp/>", true},
      {"<ActiveColorRamp><Colors/></ActiveColorRamp>", false},
      {"<Origin/>", false}};
  for (const auto& [xml, isDefault] : cases) EXPECT_EQ(parsed(xml)->GetRoot()->IsDefault(), isDefault) << xml;
}

TEST(ProjectFile, KeepsWhatTheSchemaDoesNotExpect) {
  const auto document = parsed(R"(
    <Kestrava Foo="x">
      <UnitType Value="3" value="4"/><UnitType Value="5"/><HasIntensity Value="2"/><Comment User="u"/>
      <Future a="b"><UnitPrecision/></Future><Kestrava><PreviewImage/></Kestrava>
    </Kestrava>)");
  const CpzpKestrava& root = *document->GetKestrava();
  EXPECT_EQ(root.GetAttributeAt(0)->GetValue(), L"x");
  // The first UnitType fills the typed slot; the repeated one is kept as an ordinary child at
  // position 1 instead of overwriting it.
  EXPECT_EQ(root.GetUnitType()->GetValue(), 3);
  EXPECT_EQ(root.GetUnitType()->GetAttributeAt(0)->GetName(), L"value");
  EXPECT_EQ(dynamic_cast<CpzpUnitType&>(*root.GetChildAt(1)).GetValue(), 5);
  // Casting to a reference throws if the class is wrong, so this also shows that a known tag in an
  // unexpected place still becomes its own class.
  EXPECT_EQ(dynamic_cast<CpzpHasIntensity&>(*root.GetChildAt(2)).GetValue(), 2);
  EXPECT_EQ(dynamic_cast<CpzpComment&>(*root.GetChildAt(3)).GetUser(), L"u");
  EXPECT_EQ(root.GetChildAt(4)->GetAttributeAt(0)->GetValue(), L"b");
  EXPECT_TRUE(dynamic_cast<CpzpKestrava&>(*root.GetChildAt(5)).GetPreviewImage());
  // What lies inside Future or the nested Kestrava stays there and does not fill the slots of the
  // outer root.
  EXPECT_FALSE(root.GetUnitPrecision() || root.GetPreviewImage());
}

TEST(ProjectFile, HoldsOneOfEachGroup) {
  CpzpImpFilter filter;
  EXPECT_EQ(filter.GetSelectionType(), 6);
  filter.CreateOctreeSelection();
  filter.CreateRectangleSelection();
  // The first member of a group wins: creating the rectangle after the octree changes nothing.
  // Without a member the type is 6.
  EXPECT_EQ(filter.GetSelectionType(), 5);
  EXPECT_EQ(filter.GetRectangleSelection(), nullptr);

  const auto volume =
      parsed("<GeometryVolumeFilter><SphereSelection/><OctreeSelection/><LassoSelection/></GeometryVolumeFilter>");
  EXPECT_EQ(dynamic_cast<CpzpGeometryVolumeFilter&>(*volume->GetRoot()).GetSelectionType(), 3);

  CpzpSnapFrame frame;
  frame.CreateSnapFrameFixed();
  frame.CreateSnapFrameGlobal();
  EXPECT_TRUE(frame.GetSnapFrameFixed() && !frame.GetSnapFrameGlobal());
}

TEST(ProjectFile, HasOneRoot) {
  EXPECT_EQ(parsed("<kestrava/>")->GetKestrava(), nullptr);

  const auto other = parsed("<ProjectMetaData/>");
  EXPECT_EQ(other->CreateKestrava(), nullptr);
  // Parsing into a document that already has a root succeeds but adds nothing: the old root stays,
  // without children.
  EXPECT_TRUE(parseText(CpzpParser(), "<Kestrava><UnitType/></Kestrava>", *other));
  EXPECT_EQ(other->GetKestrava(), nullptr);
  EXPECT_EQ(other->GetRoot()->GetChildCount(), 0);

  CpzpDocument fresh;
  const CpzpKestrava* created = fresh.CreateKestrava();
  EXPECT_TRUE(created && created == fresh.GetRoot());
}

}  // namespace
}  // namespace Kestrava::Tests

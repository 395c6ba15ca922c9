/*
 * Checks how scene files are parsed, looked up by id and written back, with short XML texts as
 * input. Attribute tables come first, then ids, and then the elements that carry text: number
 * rows, lookup tables and binary data. Text may reach an element in several pieces, split by CDATA
 * or child elements, and several tests depend on how the pieces are joined.
 */
#include <quillora/scenefile/CqtmlDocument.h>
#include <quillora/scenefile/CqtmlParser.h>
#include <quillora/scenefile/elements/RootElements.h>

#include "tests/support/WholeSchema.h"
#include "tests/support/Xml.h"

#include <set>

namespace Kestrava::Tests {
namespace {

constexpr auto parsed = parsedWith<CqtmlParser, CqtmlDocument>;

TEST(SceneFile, EveryClassRoundTripsUnderEachOfItsParents) {
  EXPECT_EQ(CqtmlParser::GetSchema().GetClasses().size(), 79);
  expectWholeSchemaToRoundTrip(CqtmlParser::GetSchema());
}

TEST(SceneFile, WritesEachTagInItsOwnOrderAndForm) {
  // Out-of-range numbers wrap: r = 300 is written as 300 - 256 = 44, g = -1 as 255, and -1 in an
  // unsigned field as 4294967295. Decimals differ by attribute: x = 0.125 rounds up to 0.13 in
  // EQPR, while dx keeps eight places. Lists have two forms: F expands 2-5 to single numbers, MG
  // folds 3,4,5,9 to 3-5 9.
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"<CCSTR camid='4' ux='1' ef='yes' a='z' n='c'/>", LR"( n="c" a="z" ef="0" ux="1" camid="4")"},
      {"<VCLR r='300' g='-1' n='c'/>", LR"( n="c" r="44" g="255" b="0")"},
      {"<EQPR x='0.125' dx='0.123456789'/>", LR"( i="0" ml="-1" w="0" h="0" x="0.13" y="0" dx="0.12345679" dy="0")"},
      {"<M x='0.1234567' k='f' i='2' ls='-1'/>", LR"( i="2" k="f" x="0.123457" y="0" z="0" ls="4294967295")"},
      {"<P csys='lla' x='0.1234567' t='-2'/>", LR"( t="-2" x="0.1234567" y="0" z="0" csys="lla")"},
      {"<KP t='3d' x='1' sid='5'/>", LR"( sid="5" x="1" y="0" t="3d")"},
      {"<CINF/>", LR"( sw="0" sh="0")"},
      {"<CINF fbs='x' fovs='k' type='x'/>", LR"( sw="0" sh="0" fbs="" fovs="k")"},
      {"<XREF t='Mesh'/>", LR"( url="" t="")"},
      {"<EXPORT ulin='FT' upaxis='z' complvl='-1'/>", LR"( complvl="4294967295")"},
      {"<PAN pf='QT4' cx='' rm='blend' int='x'/>", LR"( vw="0" vh="0")"},
      {"<IPLN cf='-1' g='0.256'/>", LR"( g="0.26")"},
      {"<TRNG t='-1'/>", LR"( t="4294967295" f="24")"},
      {"<F v='2-5'/>", LR"( v="2 3 4 5" n="")"},
      {"<MG f='3,4,5,9'/>", LR"( m="0" f="3-5 9")"}};
  for (const auto& [xml, written] : cases) EXPECT_EQ(writtenAttributes(*parsed(xml)->GetRoot()), written) << xml;
}

TEST(SceneFile, TellsWhatIsDefault) {
  // What counts differs by class. An attribute such as s on CHUNK or VBLOB counts even when it is
  // 0, and an unknown one such as other on MPLN does not. Text counts for FUNC and LUT unless it
  // is blank, but a VBLOB with data and no s is still default.
  const std::pair<const char*, bool> cases[] = {{"<XF><T x='0'/><S/><SPC/></XF>", true},
                                                {"<XF><RP z='1'/></XF>", false},
                                                {"<HZ ef='0'/>", false},
                                                {"<CHUNK/>", true},
                                                {"<CHUNK s='0'/>", false},
                                                {"<MPLN c='r' other='1'/>", true},
                                                {"<IPLN/>", false},
                                                {"<RESP><FUNC/></RESP>", true},
                                                {"<RESP><FUNC>1</FUNC></RESP>", false},
                                                {"<FUNC dim='0'/>", false},
                                                {"<LUT> </LUT>", true},
                                                {"<LUT>0</LUT>", false},
                                                {"<VBLOB>QQ==</VBLOB>", true},
                                                {"<VBLOB s='1'>QQ==</VBLOB>", false}};
  for (const auto& [xml, isDefault] : cases) EXPECT_EQ(parsed(xml)->GetRoot()->IsDefault(), isDefault) << xml;
}

TEST(SceneFile, HoldsOneOfEachGroup) {
  const auto document = parsed(R"(
    <QTML>
      <MTL><MAP img="a"/><C/></MTL>
      <SHOT><IPLN><IFRM><M><TKA/><TKP/></M></IFRM></IPLN></SHOT>
      <SOBJ><CMESH/><MESH/><LINE/></SOBJ>
    </QTML>)");
  const CqtmlProject& scene = *document->GetProject();
  EXPECT_EQ(scene.GetMaterialAt(0)->GetTextureMap()->GetImg(), L"a");
  // MAP came first and excludes the colour, just as TKA excludes TKP below. The three meshes and
  // lines of a scene object do not exclude each other.
  EXPECT_EQ(scene.GetMaterialAt(0)->GetColor(), nullptr);
  const CqtmlMarker& marker = *scene.GetShotAt(0)->GetImagePlane()->GetImageFrameAt(0)->GetMarkerAt(0);
  EXPECT_EQ(marker.GetTrackingArea()->GetO(), 15);
  EXPECT_EQ(marker.GetTrackingPattern(), nullptr);
  const CqtmlSceneObject& object = *scene.GetSceneObjectAt(0);
  EXPECT_TRUE(object.GetCompactMesh() && object.GetMesh() && object.GetLine());
}

TEST(SceneFile, FindsElementsByTheirIds) {
  const auto document = parsed(R"(
    <other>
      <ANIM i="7" n="first"/><ANIM i="7" n="last"/><SHOT i="7" n="shot"/>
      <L i="-1"/><L i="abc" n="zero"/><L/><TRK I="0"/><EQPR i="3"/><M i="3"/>
    </other>)");
  EXPECT_EQ(document->GetProject(), nullptr);
  // Each class has its own table, so the shot with id 7 does not disturb the animations, and among
  // equal ids the last wins.
  EXPECT_EQ(document->Find<CqtmlAnimationPath>(7)->GetN(), L"last");
  EXPECT_EQ(document->Find<CqtmlShot>(7)->GetN(), L"shot");
  // Ids are looked up as unsigned 32-bit numbers, so -1 is found as 4294967295.
  EXPECT_EQ(document->Find<CqtmlLocator>(4294967295)->GetI(), -1);
  // The text abc reads as 0. The L without an id is not entered, or it would have replaced this
  // one.
  EXPECT_EQ(document->Find<CqtmlLocator>(0)->GetN(), L"zero");
  EXPECT_EQ(document->Find<CqtmlTrack>(0), nullptr);
  EXPECT_NE(document->Find<CqtmlPairEqualizationFunc>(3), nullptr);
  // M has an attribute i but no table, so it cannot be found this way.
  EXPECT_EQ(document->Find<CqtmlMarker>(3), nullptr);

  std::vector<std::wstring_view> tables;
  for (const auto& [tag, elementClass] : CqtmlParser::GetSchema().GetClasses()) {
    // Creates one element of each class to see whether it can be identified, so a new class
    // derived from CqtmlIdentified has to be added to the list below.
    if (dynamic_cast<CqtmlIdentified*>(std::unique_ptr<CxmlElement>(elementClass->create()).get()))
      tables.push_back(tag);
  }
  EXPECT_THAT(tables, UnorderedElementsAre(L"L", L"CSYS", L"RSYS", L"CINF", L"SHOT", L"CTR", L"EQPR", L"SOBJ", L"MTL",
                                           L"ANIM", L"CHUNK", L"XCLUSTER", L"TRK"));
}

TEST(SceneFile, KeepsOnlyWholeRowsOfAFunction) {
  const auto document = parsed("<FUNC dim='2'>1 -2.5 3<other/>4 5 6 7</FUNC>");
  const auto& function = dynamic_cast<CqtmlFunc&>(*document->GetRoot());
  EXPECT_THAT(function.GetRowAt(0), ElementsAre(1, -2.5));
  // An incomplete row is dropped at the end of each text piece. The 3 before the child is lost and
  // the rows are (1, -2.5), (4, 5), (6, 7); had it been carried over, row 2 would be (5, 6).
  EXPECT_THAT(function.GetRowAt(2), ElementsAre(6, 7));
  EXPECT_THROW(function.GetRowAt(3), std::out_of_range);
  EXPECT_THROW(function.GetRowAt(-1), std::out_of_range);

  // No whole row can be formed from three numbers with these sizes, and the extremes must not
  // overflow the row arithmetic.
  for (const std::string dim : {"0", "-1", "-2147483648", "2147483647"}) {
    EXPECT_FALSE(parsed("<FUNC dim='" + dim + "'>1 2 3</FUNC>")->GetRoot()->HasText()) << dim;
  }
}

TEST(SceneFile, LaysOutTextInIndentedLines) {
  // FUNC puts one row on a line, or ten numbers without dim. LUT reads runs of digits only, so -1
  // is 1 and 2.3 is 2 and 3; 256 wraps to 0, and lines hold 16 values. VBLOB breaks after 60
  // characters and keeps its CDATA frame even when empty.
  const std::pair<std::string, std::wstring> cases[] = {
      {"<FUNC/>", L""},
      {"<FUNC dim='2'>1 -2.5</FUNC>", L"\n\t1.000000 -2.500000 \n\t"},
      {"<FUNC>0 1 2 3 4 5 6 7 8 9 10</FUNC>",
       L"\n\t0.000000 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 9.000000 \n\t10.000000 "
       L"\n\t"},
      {"<LUT/>", L""},
      {"<LUT>256 -1 2.3 4 5 6 7 8 9 10 11 12 13 14 15 200</LUT>",
       L"\n\t  0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15 \n\t200 \n\t"},
      {"<VBLOB/>", L"\n\t<![CDATA[\n\t]]>\n\t"},
      {"<VBLOB>" + std::string(60, '/') + "QUI=</VBLOB>",
       L"\n\t<![CDATA[\n\t" + std::wstring(60, L'/') + L"\n\tQUI=\n\t]]>\n\t"},
      {"<VBLOB>QQ==</VBLOB>", L"\n\t<![CDATA[\n\tQQ==\n\t]]>\n\t"}};
  for (const auto& [xml, text] : cases) EXPECT_EQ(writtenText(*parsed(xml)->GetRoot(), 1), text) << xml;
}

TEST(SceneFile, DecodesBinaryTextAcrossPiecesAndPadding) {
  // QU, J and D form one group across the pieces, and padding ends a group but not the data. Ł is
  // U+0141, whose low byte equals that of A, so cutting characters to a byte would take it for a
  // letter.
  const auto document = parsed("<VBLOB><![CDATA[QU]]><other/>J\n DŁ RA== RUY=</VBLOB>");
  EXPECT_THAT(dynamic_cast<CqtmlBinaryObject&>(*document->GetRoot()).GetData(),
              ElementsAre('A', 'B', 'C', 'D', 'E', 'F'));
}

TEST(SceneFile, GrowsBinaryDataGeometrically) {
  CqtmlBinaryObject object;
  std::set<size_t> capacities;
  for (int piece = 0; piece < 10'000; ++piece) {
    object.AppendText(L"QUJD");
    capacities.insert(object.GetData().capacity());
  }
  // 30,000 bytes arrive three at a time. Growth by a factor of 1.5 needs under 30 capacities,
  // while growing to the exact size would reallocate for every piece and copy quadratically.
  EXPECT_LT(capacities.size(), 40);
}

TEST(SceneFile, RefusesHostileFiles) {
  // The first would expand a short range into two thousand million numbers, the second ends with
  // its tags open, and the third is a mebibyte of null characters.
  for (const std::string& content :
       {std::string("<CHUNK s='1-2000000000'/>"), std::string("<QTML><SHOT>"), std::string(1 << 20, '\0')}) {
    CqtmlDocument document;
    EXPECT_FALSE(parseText(CqtmlParser(), content, document)) << content.c_str();
  }
}

}  // namespace
}  // namespace Kestrava::Tests

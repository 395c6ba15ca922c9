/*
 * Declares a toy format of nested boxes, balls and bricks through the member macros, then checks
 * the fields, links, defaults and written attributes that small texts lead to. The fixture keeps
 * just the latest document, so a pointer into a tree holds only until parse() is called again.
 */
#include <quillora/xml/CxmlMembers.h>
#include <quillora/xml/CxmlSchema.h>

#include "tests/support/Xml.h"

// The member macros name classes without the prefix, and need this defined before they are
// expanded: Ball then stands for ToyBall.
#define XML_CLASS(Name) Toy##Name

namespace Kestrava::Tests {
namespace {

constexpr CxmlEnumeration Sizes{L"small|large", 2};

// Ball and Brick are alternatives numbered in order of declaration, and the list between them
// takes no number: a brick gives 1, neither gives 2.
class ToyBox final : public CxmlElement {
  XML_ELEMENT(ToyBox, "box", DefaultWhenSlotsAre)
  XML_ATTRIBUTE(std::wstring, Label, "label", L"none")
  XML_ONE_OF(Ball)
  XML_LIST(Box)
  XML_ONE_OF(Brick)

  int GetToyType() const { return GetOneOfIndex(); }
};

class ToyBall final : public CxmlElement {
  XML_ELEMENT(ToyBall, "ball", DefaultWhenUnchanged)
  XML_ATTRIBUTE(double, Radius, "r", 1.0, WriteWhenChanged | WriteRounded(10))
  XML_ENUM(Sizes, Size, "size", 1, WriteWhenChanged)
};

class ToyBrick final : public CxmlElement {
  XML_ELEMENT(ToyBrick, "brick")
  XML_ATTRIBUTE(int, Offset, "offset")
  XML_ATTRIBUTE(int, Mask, "mask", WriteUnsigned)
  XML_ATTRIBUTE(bool, Red, "red", true)
  XML_ATTRIBUTE(CxmlIndexList, Studs, "studs", WriteRanges)
  XML_SLOT(Box)
  XML_WRITE_ORDER(L"studs", L"red", L"offset", L"mask")
};

class ToyFormat : public Test {
 protected:
  // Gives null when parsing fails or the root is not a ToyBox.
  const ToyBox* parse(std::string_view xml) {
    document_ = std::make_unique<CxmlDocument>();
    return parseText(CxmlSchemaParser(schema_), xml, *document_) ? dynamic_cast<ToyBox*>(document_->GetRoot())
                                                                 : nullptr;
  }

 private:
  CxmlSchema schema_{&classOf<ToyBox>()};
  std::unique_ptr<CxmlDocument> document_;
};

TEST_F(ToyFormat, FillsFieldsAndWritesThemByTheirRules) {
  const ToyBox* box = parse("<box><brick mask='-1' offset='-1' red='true' studs='1-3 5' Red='1'/></box>");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->GetLabel(), L"none");
  const ToyBrick& brick = *box->GetBrick();
  EXPECT_THAT(brick.GetStuds(), ElementsAre(1, 2, 3, 5));
  // The word true is not a number and reads as false. Offset and mask both hold -1, but only mask
  // is written unsigned. Red, with a capital, is not the declared attribute and stays a generic
  // one.
  EXPECT_EQ(writtenAttributes(brick), LR"( studs="1-3 5" red="0" offset="-1" mask="4294967295")");
  ASSERT_EQ(brick.GetAttributeCount(), 1);
  EXPECT_EQ(brick.GetAttributeAt(0)->GetName(), L"Red");

  EXPECT_EQ(writtenAttributes(*parse("<box><ball r='1' size='small'/></box>")->GetBall()), L"");
  // 2.26 rounds to tenths, and Small fails to match small because case counts.
  EXPECT_EQ(writtenAttributes(*parse("<box><ball r='2.26' size='Small'/></box>")->GetBall()),
            LR"( r="2.3" size="large")");
  EXPECT_EQ(ToyBall::FormatSize(3), L"");
}

TEST_F(ToyFormat, LinksChildrenButOwnsThemAll) {
  const ToyBox* box =
      parse("<box><brick offset='1'/><box label='a'/><ball/><brick/><odd><box/></odd><box label='b'/></box>");
  ASSERT_TRUE(box);
  // The first alternative wins: the later ball and brick stay children but fill no slot. The box
  // inside odd is typed too, yet the outer list leaves it out.
  EXPECT_EQ(box->GetChildCount(), 6);
  EXPECT_EQ(box->GetBrick()->GetOffset(), 1);
  EXPECT_EQ(box->GetBall(), nullptr);
  EXPECT_EQ(box->GetToyType(), 1);
  EXPECT_EQ(ToyBox().GetToyType(), 2);
  EXPECT_TRUE(dynamic_cast<ToyBox*>(box->GetChildAt(4)->GetChildAt(0)));

  std::wstring labels;
  for (const ToyBox& inner : box->GetBoxList()) labels += inner.GetLabel();
  EXPECT_EQ(labels, L"ab");
  EXPECT_EQ(box->GetBoxAt(box->GetBoxCount()), nullptr);
}

TEST_F(ToyFormat, IsDefaultOnlyByItsRule) {
  // A box looks at its slots, not at its label or listed boxes. An undeclared attribute leaves a
  // ball default; a brick, having no rule, is not default even when bare.
  const std::pair<const char*, bool> cases[] = {{"<box label='x'><box><brick/></box></box>", true},
                                                {"<box><ball other='1'/></box>", true},
                                                {"<box><ball r='nan'/></box>", false},
                                                {"<box><brick/></box>", false}};
  for (const auto& [xml, isDefault] : cases) EXPECT_EQ(parse(xml)->IsDefault(), isDefault) << xml;
}

TEST_F(ToyFormat, IndexRangesShareOneBudget) {
  // A range includes both ends, so this holds IndexBudget / 2 + 2 indices: one brick fits, two in
  // the same document do not.
  const std::string half = "<brick studs='0-" + std::to_string(CxmlTranscoder::IndexBudget / 2 + 1) + "'/>";
  EXPECT_FALSE(parse("<box><brick studs='1-2000000000'/></box>"));
  EXPECT_FALSE(parse("<box>" + half + half + "</box>"));
  EXPECT_TRUE(parse("<box>" + half + "</box>"));
}

}  // namespace
}  // namespace Kestrava::Tests

/*
 * Describes equalization as a tree of three levels: a function holds pairs, and a pair holds
 * lookup tables. The table keeps its bytes as text content, so it overrides the text methods that
 * the other two inherit.
 */
#pragma once

#include <quillora/scenefile/elements/ElementShapes.h>

namespace Kestrava::Brimvale::Scene {

inline constexpr CxmlEnumeration LookupChannelNames{L"l|r|g|b", 1};

class CqtmlEqualizationFunction final : public CxmlElement {
  XML_ELEMENT(CqtmlEqualizationFunction, "EQLZ")
  XML_ATTRIBUTE(double, B, "b", WriteWhenChanged)
  XML_LIST(PairEqualizationFunc)
};

class CqtmlPairEqualizationFunc final : public CqtmlIdentified {
  // Declares its own "i" without WriteWhenChanged, so the id is written even when it is 0. Ml is
  // likewise written at its default of -1. X and Y keep two decimals, Dx and Dy eight.
  XML_ELEMENT(CqtmlPairEqualizationFunc, "EQPR")
  XML_ATTRIBUTE(int, I, "i")
  XML_ATTRIBUTE(double, Ml, "ml", -1.0, WriteRounded(100))
  XML_ATTRIBUTE(int, W, "w")
  XML_ATTRIBUTE(int, H, "h")
  XML_ATTRIBUTE(double, X, "x", WriteRounded(100))
  XML_ATTRIBUTE(double, Y, "y", WriteRounded(100))
  XML_ATTRIBUTE(double, Dx, "dx", WriteRounded(100'000'000))
  XML_ATTRIBUTE(double, Dy, "dy", WriteRounded(100'000'000))
  XML_LIST(LookupTable)
};

/// Its text is a list of bytes in decimal.
class CqtmlLookupTable final : public CxmlElement {
  XML_ELEMENT(CqtmlLookupTable, "LUT")
  XML_ENUM(LookupChannelNames, C, "c", 1, WriteWhenChanged)

  bool IsDefault() const override { return DefaultWhenUnchanged() && !HasText(); }
  // IsDefault relies on this: a table with bytes is not default, even on the default channel.
  bool HasText() const override { return !values_.empty(); }
  void WriteText(CxmlWriter& writer) const override;
  void AppendText(std::wstring piece) override;
  size_t GetHeapBytes() const override;

  // The reference points into the element, so it must not outlive it, and AppendText changes what
  // it shows.
  const std::vector<unsigned char>& GetValues() const { return values_; }

 private:
  std::vector<unsigned char> values_;
};

}  // namespace Kestrava::Brimvale::Scene

/*
 * Declares elements that each pair "n" with one value: an integer, boolean, real, string, colour
 * or block of bytes. The first five are pure attribute declarations. The last carries its bytes as
 * element text, so it also overrides how text is added, written and measured.
 */
#pragma once

#include <quillora/platform/utility/Base64.h>
#include <quillora/scenefile/elements/ElementShapes.h>

namespace Kestrava::Brimvale::Scene {

class CqtmlIntegerValue final : public CxmlElement {
  XML_ELEMENT(CqtmlIntegerValue, "VINT")
  XML_ATTRIBUTE(std::wstring, N, "n")
  XML_ATTRIBUTE(int, V, "v", WriteUnsigned)
};

class CqtmlBooleanValue final : public CxmlElement {
  XML_ELEMENT(CqtmlBooleanValue, "VBOOL")
  XML_ATTRIBUTE(std::wstring, N, "n")
  XML_ATTRIBUTE(bool, V, "v")
};

class CqtmlRealValue final : public CxmlElement {
  XML_ELEMENT(CqtmlRealValue, "VREAL")
  XML_ATTRIBUTE(std::wstring, N, "n")
  XML_ATTRIBUTE(double, V, "v")
};

class CqtmlStringValue final : public CxmlElement {
  XML_ELEMENT(CqtmlStringValue, "VSTR")
  XML_ATTRIBUTE(std::wstring, N, "n")
  XML_ATTRIBUTE(std::wstring, V, "v")
};

// "r", "g" and "b" come from CqtmlRgb; the write order puts "n" before them although it is
// declared in the derived class.
class CqtmlColorValue final : public CqtmlRgb {
  XML_ELEMENT(CqtmlColorValue, "VCLR")
  XML_ATTRIBUTE(std::wstring, N, "n")
  XML_WRITE_ORDER(L"n", L"r", L"g", L"b")
};

/// Bytes that travel as base64 text. Nothing ties the stated size "s" to their number.
class CqtmlBinaryObject final : public CxmlElement {
  XML_ELEMENT(CqtmlBinaryObject, "VBLOB")
  XML_ATTRIBUTE(std::wstring, N, "n")
  XML_ATTRIBUTE(int, S, "s")

  bool IsDefault() const override { return data_.empty() || GetS() == 0; }
  // Goes by the bytes alone, whereas IsDefault also holds when "s" is 0.
  bool HasText() const override { return !data_.empty(); }
  void WriteText(CxmlWriter& writer) const override;
  void AppendText(std::wstring piece) override;
  size_t GetHeapBytes() const override;

  const std::vector<unsigned char>& GetData() const { return data_; }

 private:
  std::vector<unsigned char> data_;
  // Keeps an unfinished group between calls of AppendText, so it must live as long as data_.
  Base64Decoder decoder_;
};

}  // namespace Kestrava::Brimvale::Scene

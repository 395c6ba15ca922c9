/*
 * Describes the cameras of a scene file: the values of a camera as a whole, its values in single
 * frames, and the constraints on it. The macros give each class its tag, its attributes with their
 * defaults, and its children. A default is part of the format, because it stands in for an
 * attribute that the file leaves out; changing one changes what existing files mean. CqtmlFunc
 * differs from the rest in that its content is text, so it handles reading, writing and the test
 * for being default by hand.
 */
#pragma once

#include <quillora/scenefile/elements/CommonElements.h>
#include <quillora/scenefile/elements/TransformElements.h>

namespace Kestrava::Brimvale::Scene {

// Both CqtmlCameraInfo and CqtmlCameraFrame use this list. Codes follow from the order of the
// names, so a new name in the middle would shift those after it.
inline constexpr CxmlEnumeration CameraTypeNames{L"recti|feff|fefs|fec|fecs|sunex", 1};
// The attributes that use this list state their own defaults, which differ: 2 for "fovs" and 1 for
// the others.
inline constexpr CxmlEnumeration ParameterStatusNames{L"k|c|v|i|u|s", 0};
inline constexpr CxmlEnumeration DistortionTypeNames{
    L"disto3d|disto234d|disto35d|disto3i|disto234i|disto35i|disto357i|disto357d|disto357d_td2", 1};
inline constexpr CxmlEnumeration ConstraintKindNames{L"f|pan|pln|d|fix|pos", 1};

/// The intrinsics of a camera.
class CqtmlCameraInfo final : public CqtmlNamed {
  // Sw and Sh are written even when they are zero. The other attributes are left out at their
  // defaults, so a missing "fbw" reads as 32 and a missing "fbh" as 24.
  XML_ELEMENT(CqtmlCameraInfo, "CINF")
  XML_ENUM(CameraTypeNames, Type, "type", 1, WriteWhenChanged)
  XML_ATTRIBUTE(int, Sw, "sw")
  XML_ATTRIBUTE(int, Sh, "sh")
  XML_ENUM(ParameterStatusNames, Fbs, "fbs", 1, WriteWhenChanged)
  XML_ATTRIBUTE(double, Fbw, "fbw", 32.0, WriteWhenChanged)
  XML_ATTRIBUTE(double, Fbh, "fbh", 24.0, WriteWhenChanged)
  XML_ENUM(FilmBackUnitNames, Ufb, "ufb", 1, WriteWhenChanged)
  XML_ENUM(ParameterStatusNames, Fovs, "fovs", 2, WriteWhenChanged)
  XML_ATTRIBUTE(double, Fovx, "fovx", 50.0, WriteWhenChanged)
  XML_ENUM(ParameterStatusNames, Ds, "ds", 1, WriteWhenChanged)
  XML_ATTRIBUTE(double, Rd, "rd", WriteWhenChanged)
  XML_ATTRIBUTE(double, Rd2, "rd2", WriteWhenChanged)
  XML_ATTRIBUTE(double, Rd3, "rd3", WriteWhenChanged)
  XML_ATTRIBUTE(double, Td1, "td1", WriteWhenChanged)
  XML_ATTRIBUTE(double, Td2, "td2", WriteWhenChanged)
  XML_ENUM(ParameterStatusNames, Rstatus, "rstatus", 1, WriteWhenChanged)
  XML_ATTRIBUTE(double, Radius, "radius", WriteWhenChanged)
  XML_ATTRIBUTE(double, Hd, "hd", -1.0, WriteWhenChanged)
  XML_ENUM(ParameterStatusNames, Pps, "pps", 1, WriteWhenChanged)
  XML_ATTRIBUTE(double, Ppx, "ppx", 0.5, WriteWhenChanged)
  XML_ATTRIBUTE(double, Ppy, "ppy", 0.5, WriteWhenChanged)
  XML_ATTRIBUTE(double, A, "a", 1.0, WriteWhenChanged)
  XML_ENUM(DistortionTypeNames, DistoType, "distoType", 1, WriteWhenChanged)
  XML_LIST(CameraConstraint)
  XML_SLOT(CameraDistortion)
  XML_SLOT(CameraResponse)

  static int ParseStatus(std::wstring_view text) { return ParameterStatusNames.Parse(text); }
  // Turns a code from ParseStatus back into its name; both go through the same list.
  static std::wstring_view FormatStatus(int code) { return ParameterStatusNames.Format(code); }
};

class CqtmlCameraResponse final : public CxmlElement {
  // DefaultWhenSlotsAre makes this element count as default when its Func does, which is the case
  // when "dim" is unchanged and no row was kept.
  XML_ELEMENT(CqtmlCameraResponse, "RESP", DefaultWhenSlotsAre)
  XML_SLOT(Func)
};

class CqtmlCameraDistortion final : public CxmlElement {
  // Has the same content and the same rule for being default as CqtmlCameraResponse; the tag tells
  // the two apart.
  XML_ELEMENT(CqtmlCameraDistortion, "DISTO", DefaultWhenSlotsAre)
  XML_SLOT(Func)
};

/// A sampled function: its text is rows of "dim" numbers. Each piece of text holds whole rows; the numbers left over
/// at its end are dropped, and so is all text while "dim" is not positive.
class CqtmlFunc final : public CxmlElement {
  XML_ELEMENT(CqtmlFunc, "FUNC")
  XML_ATTRIBUTE(int, Dim, "dim", 1, WriteWhenChanged)

  bool IsDefault() const override { return DefaultWhenUnchanged() && !HasText(); }
  // Judges by the rows that were kept: with Dim 3, the text "1 2" makes no row, so the answer
  // stays false and the element can still count as default.
  bool HasText() const override { return !values_.empty(); }
  void WriteText(CxmlWriter& writer) const override;
  // Uses Dim to cut the rows, so the attribute must be set before any text arrives.
  void AppendText(std::wstring piece) override;
  // Counts the capacity of both arrays rather than their size, since the capacity is what occupies
  // the heap.
  size_t GetHeapBytes() const override;

  // Counts the recorded starts instead of dividing by Dim, so the result holds even if Dim is
  // changed after the text was read.
  int GetRowCount() const { return static_cast<int>(rowStarts_.size()); }

  /// Throws `std::out_of_range`.
  std::vector<double> GetRowAt(int index) const;

 private:
  // The rows end to end, without gaps; its length is the end of the last row.
  std::vector<double> values_;
  // The index in values_ of the first number of each row, in rising order. Three rows of Dim 2
  // give 0, 2, 4.
  std::vector<unsigned> rowStarts_;
};

/// The values of a camera in one frame.
class CqtmlCameraFrame final : public CxmlElement {
  // Here "fovx" has no default of 50 and is written in every case, unlike the attribute of the
  // same name in CqtmlCameraInfo.
  XML_ELEMENT(CqtmlCameraFrame, "CFRM")
  XML_ATTRIBUTE(std::wstring, N, "n", WriteWhenChanged)
  XML_ENUM(CameraTypeNames, Type, "type", 1, WriteWhenChanged)
  XML_ATTRIBUTE(int, T, "t", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Cf, "cf", WriteWhenChanged)
  XML_ATTRIBUTE(double, Fovx, "fovx")
  XML_ATTRIBUTE(double, Rd, "rd", WriteWhenChanged)
  XML_ATTRIBUTE(double, Rd2, "rd2", WriteWhenChanged)
  XML_ATTRIBUTE(double, Rd3, "rd3", WriteWhenChanged)
  XML_ATTRIBUTE(double, Td1, "td1", WriteWhenChanged)
  XML_ATTRIBUTE(double, Td2, "td2", WriteWhenChanged)
  XML_ATTRIBUTE(double, Hd, "hd", -1.0, WriteWhenChanged)
  XML_ATTRIBUTE(double, Pr, "pr", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(double, Ppx, "ppx", 0.5, WriteWhenChanged)
  XML_ATTRIBUTE(double, Ppy, "ppy", 0.5, WriteWhenChanged)
  XML_ATTRIBUTE(double, Radius, "radius", WriteWhenChanged)
  XML_ENUM(DistortionTypeNames, DistoType, "distoType", 1, WriteWhenChanged)
  XML_SLOT(Translation)
  XML_SLOT(Rotation)
};

class CqtmlCameraConstraint final : public CxmlElement {
  // Ef is true when the file leaves it out, so it is the value false that gets written. There is
  // room for one position but for several time ranges.
  XML_ELEMENT(CqtmlCameraConstraint, "CCSTR")
  XML_ATTRIBUTE(std::wstring, N, "n", WriteWhenChanged)
  XML_ENUM(ConstraintKindNames, K, "k", 1, WriteWhenChanged)
  XML_ENUM(ConstraintStatusNames, Is, "is", 1, WriteWhenChanged)
  XML_ATTRIBUTE(double, Fovx, "fovx", WriteWhenChanged)
  XML_ENUM(AxisNames, A, "a", 0, WriteWhenChanged)
  XML_ATTRIBUTE(bool, Ef, "ef", true, WriteWhenChanged)
  XML_ATTRIBUTE(double, Ux, "ux", WriteWhenChanged)
  XML_ATTRIBUTE(double, Uy, "uy", WriteWhenChanged)
  XML_ATTRIBUTE(double, Uz, "uz", WriteWhenChanged)
  XML_ATTRIBUTE(int, Camid, "camid", WriteWhenChanged)
  XML_SLOT(Position)
  XML_LIST(TimeRange)
};

}  // namespace Kestrava::Brimvale::Scene

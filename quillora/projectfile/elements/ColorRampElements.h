#pragma once

#include <quillora/projectfile/elements/ElementShapes.h>

// Each stop and label of a ramp has a tag of its own. The number follows a "0" and is not padded: "color_09" comes
// before "color_010".
// clang-format off
#define PZP_RAMP_DECADE(Each, tens) \
  Each(tens##0) Each(tens##1) Each(tens##2) Each(tens##3) Each(tens##4) \
  Each(tens##5) Each(tens##6) Each(tens##7) Each(tens##8) Each(tens##9)
#define PZP_RAMP_NUMBERS(Each) \
  PZP_RAMP_DECADE(Each, 0) PZP_RAMP_DECADE(Each, 01) PZP_RAMP_DECADE(Each, 02) \
  PZP_RAMP_DECADE(Each, 03) PZP_RAMP_DECADE(Each, 04)
// clang-format on

#define PZP_COLOR_CLASS(number) XML_TAGGED(CpzpColor_##number, "color_" #number, CpzpColorStop)
#define PZP_LABEL_CLASS(number) XML_TAGGED(CpzpLabel_##number, "label_" #number, CpzpDoubleValue)
#define PZP_COLOR_SLOT(number) XML_SLOT(Color_##number)
#define PZP_LABEL_SLOT(number) XML_SLOT(Label_##number)

namespace Kestrava::Brimvale::Project {

class CpzpActiveColorRamp final : public CxmlElement {
  XML_ELEMENT(CpzpActiveColorRamp, "ActiveColorRamp", DefaultWhenSlotsAre)
  XML_SLOT(Interpolation)
  XML_SLOT(Width)
  XML_SLOT(Name)
  XML_SLOT(NumColors)
  XML_SLOT(Colors)
  XML_SLOT(NumLabels)
  XML_SLOT(Labels)
  XML_SLOT(LabelRounding)
  XML_SLOT(IntensityRangeStart)
  XML_SLOT(IntensityRangeEnd)
  XML_SLOT(ElevationRangeStart)
  XML_SLOT(ElevationRangeEnd)
  XML_SLOT(RangeMax)
  XML_SLOT(RangeMin)
  XML_SLOT(DisplayMode)
  XML_SLOT(IsFixedStyle)
};

XML_TAGGED(CpzpInterpolation, "Interpolation", CpzpIntValue)
XML_TAGGED(CpzpWidth, "Width", CpzpIntValue)
XML_TAGGED(CpzpName, "Name", CpzpStringValue)
XML_TAGGED(CpzpNumColors, "NumColors", CpzpIntValue)
XML_TAGGED(CpzpNumLabels, "NumLabels", CpzpIntValue)
XML_TAGGED(CpzpLabelRounding, "LabelRounding", CpzpIntValue)
XML_TAGGED(CpzpIntensityRangeStart, "IntensityRangeStart", CpzpDoubleValue)
XML_TAGGED(CpzpIntensityRangeEnd, "IntensityRangeEnd", CpzpDoubleValue)
XML_TAGGED(CpzpElevationRangeStart, "ElevationRangeStart", CpzpDoubleValue)
XML_TAGGED(CpzpElevationRangeEnd, "ElevationRangeEnd", CpzpDoubleValue)
XML_TAGGED(CpzpRangeMax, "RangeMax", CpzpDoubleValue)
XML_TAGGED(CpzpRangeMin, "RangeMin", CpzpDoubleValue)
XML_TAGGED(CpzpDisplayMode, "DisplayMode", CpzpIntValue)
XML_TAGGED(CpzpIsFixedStyle, "IsFixedStyle", CpzpIntValue)

/// "t" is the stop's place along the ramp.
class CpzpColorStop : public CxmlElement {
  XML_ATTRIBUTE(int, R, "r")
  XML_ATTRIBUTE(int, G, "g")
  XML_ATTRIBUTE(int, B, "b")
  XML_ATTRIBUTE(int, Solid, "solid")
  XML_ATTRIBUTE(double, T, "t")
};

PZP_RAMP_NUMBERS(PZP_COLOR_CLASS)
PZP_RAMP_NUMBERS(PZP_LABEL_CLASS)

/// Has the slots `Color_00` to `Color_049`, which may be filled with gaps.
class CpzpColors final : public CxmlElement {
  XML_ELEMENT(CpzpColors, "Colors")
  PZP_RAMP_NUMBERS(PZP_COLOR_SLOT)

  /// Null for an empty slot and past the last.
  CpzpColorStop* GetColorAt(unsigned number) const { return elementAs<CpzpColorStop>(GetSlotChildAt(number)); }
};

/// Has the slots `Label_00` to `Label_049`, which may be filled with gaps.
class CpzpLabels final : public CxmlElement {
  XML_ELEMENT(CpzpLabels, "Labels")
  PZP_RAMP_NUMBERS(PZP_LABEL_SLOT)

  /// Null for an empty slot and past the last.
  CpzpDoubleValue* GetLabelAt(unsigned number) const { return elementAs<CpzpDoubleValue>(GetSlotChildAt(number)); }
};

}  // namespace Kestrava::Brimvale::Project

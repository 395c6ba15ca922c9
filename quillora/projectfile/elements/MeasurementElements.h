/*
 * Declares the container of a project's measurements and the kinds that are not tied to one scan;
 * the 25D kinds and the markups come from the included headers. The kinds differ mainly in which
 * picks, positions or texts they add to CpzpMeasurement.
 */
#pragma once

#include <quillora/projectfile/elements/AnnotationElements.h>
#include <quillora/projectfile/elements/EndPointElements.h>
#include <quillora/projectfile/elements/MarkupElements.h>
#include <quillora/projectfile/elements/Measurement25DElements.h>

namespace Kestrava::Brimvale::Project {

// Each kind has a list of its own, so the lists alone do not tell whether a note came before a
// distance. A new kind needs a line here as well as a class, or its elements are only generic
// children.
class CpzpMeasurements final : public CxmlElement {
  XML_ELEMENT(CpzpMeasurements, "Measurements")
  XML_LIST(QoNote)
  XML_LIST(QoDistance)
  XML_LIST(Angle)
  XML_LIST(PZ25DNote)
  XML_LIST(PZ25DDistance)
  XML_LIST(PZ25DAngle)
  XML_LIST(Advanced)
  XML_LIST(QoPick)
  XML_LIST(PZMarkup)
  XML_LIST(SinglePointMeasurement)
};

class CpzpQoNote final : public CpzpMeasurement {
  XML_ELEMENT(CpzpQoNote, "qoNote")
  XML_SLOT(Position)
  XML_SLOT(Text)
  XML_SLOT(Description)
};

class CpzpQoDistance final : public CpzpMeasurement {
  XML_ELEMENT(CpzpQoDistance, "qoDistance")
  XML_SLOT(Pick1)
  XML_SLOT(Pick2)
  XML_SLOT(OrthoSnap)
};

class CpzpAngle final : public CpzpMeasurement {
  XML_ELEMENT(CpzpAngle, "Angle")
  XML_SLOT(Pick1)
  XML_SLOT(Pick2)
  XML_SLOT(Pick3)
};

class CpzpSinglePointMeasurement final : public CpzpMeasurement {
  XML_ELEMENT(CpzpSinglePointMeasurement, "SinglePointMeasurement")
  XML_SLOT(Pick1)
};

class CpzpAdvanced final : public CpzpMeasurement {
  XML_ELEMENT(CpzpAdvanced, "Advanced")
  XML_SLOT(Pick1)
  XML_SLOT(Pick2)
  XML_SLOT(Normal1)
  XML_SLOT(Normal2)
  XML_SLOT(ShowStyle)
};

// Unlike a note, which has one Position, this holds a list of them, so it can have none or
// several.
class CpzpQoPick final : public CpzpMeasurement {
  XML_ELEMENT(CpzpQoPick, "qoPick")
  XML_LIST(Position)
};

XML_TAGGED(CpzpNormal1, "Normal1", CpzpXyz)
XML_TAGGED(CpzpNormal2, "Normal2", CpzpXyz)
XML_TAGGED(CpzpShowStyle, "ShowStyle", CpzpIntValue)

}  // namespace Kestrava::Brimvale::Project

/*
 * Declares the file elements for what measurements have in common and for the annotation that
 * belongs to one. The measurement base reaches the annotation info through a slot, and that in
 * turn reaches attachments and tags, which are both lists of GUID elements. Simple values take
 * their shape from shared base classes and add only a tag.
 */
#pragma once

#include <quillora/projectfile/elements/CommonElements.h>

namespace Kestrava::Brimvale::Project {

/// What every kind of measurement holds, in 3D and in 2.5D.
class CpzpMeasurement : public CxmlElement {
  // There is no XML_ELEMENT here, so the tag is left to the derived classes.
  XML_SLOT(Visible)
  XML_SLOT(NodeName)
  XML_SLOT(TextColor)
  XML_SLOT(LineColor)
  XML_SLOT(FillColor)
  XML_SLOT(Precision)
  XML_SLOT(Units)
  XML_SLOT(Path)
  XML_SLOT(MeasurementSource)
  XML_SLOT(HasConverted)
  XML_SLOT(GUID)
  XML_SLOT(Relate25DGUID)
  XML_SLOT(AnnotationInfo)
};

class CpzpAnnotationInfo final : public CxmlElement {
  XML_ELEMENT(CpzpAnnotationInfo, "AnnotationInfo")
  XML_ATTRIBUTE(std::wstring, ID, "ID")
  XML_ATTRIBUTE(std::wstring, Title, "Title", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Description, "Description", WriteWhenChanged)
  XML_ATTRIBUTE(double, SourceX, "SourceX", WriteWhenChanged)
  XML_ATTRIBUTE(double, SourceY, "SourceY", WriteWhenChanged)
  XML_ATTRIBUTE(double, SourceZ, "SourceZ", WriteWhenChanged)
  XML_SLOT(AnnotationAttachments)
  XML_SLOT(AnnotationTags)
};

class CpzpAnnotationAttachments final : public CxmlElement {
  XML_ELEMENT(CpzpAnnotationAttachments, "AnnotationAttachments")
  XML_LIST(GUID)
};

/// Stored files spell the tag with three n.
class CpzpAnnotationTags final : public CxmlElement {
  // The class and its slot have two n, but stored files are matched by this string, so correcting
  // it would lose their tags.
  XML_ELEMENT(CpzpAnnotationTags, "AnnnotationTags")
  XML_LIST(GUID)
};

// The three colours share CpzpRgb, and a change to that shape reaches all of them.
XML_TAGGED(CpzpTextColor, "TextColor", CpzpRgb)
XML_TAGGED(CpzpLineColor, "LineColor", CpzpRgb)
XML_TAGGED(CpzpFillColor, "FillColor", CpzpRgb)
XML_TAGGED(CpzpPrecision, "Precision", CpzpIntValue)
XML_TAGGED(CpzpUnits, "Units", CpzpIntValue)
XML_TAGGED(CpzpMeasurementSource, "MeasurementSource", CpzpIntValue)
XML_TAGGED(CpzpHasConverted, "HasConverted", CpzpIntValue)
XML_TAGGED(CpzpRelate25DGUID, "Relate25DGUID", CpzpStringValue)
XML_TAGGED(CpzpText, "Text", CpzpStringValue)
XML_TAGGED(CpzpDescription, "Description", CpzpStringValue)

}  // namespace Kestrava::Brimvale::Project

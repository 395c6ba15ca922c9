/*
 * Declares small elements of one tag each, most of them just a shape from ElementShapes.h put
 * under a tag. Other headers hang them in their slots and lists, as SelectionBounds does with Min
 * and Max.
 */
#pragma once

#include <quillora/projectfile/elements/ElementShapes.h>

namespace Kestrava::Brimvale::Project {

class CpzpVisible final : public CxmlElement {
  XML_ELEMENT(CpzpVisible, "Visible")
  XML_ATTRIBUTE(int, Value, "Value", 1)
};

// The channels are doubles under capital letters; CpzpRgb spells the same three in lower case, so
// neither class can read the other's attributes.
class CpzpColor final : public CxmlElement {
  XML_ELEMENT(CpzpColor, "Color")
  XML_ATTRIBUTE(double, R, "R")
  XML_ATTRIBUTE(double, G, "G")
  XML_ATTRIBUTE(double, B, "B")
};

XML_TAGGED(CpzpNodeName, "NodeName", CpzpStringValue)
XML_TAGGED(CpzpPath, "Path", CpzpStringValue)
XML_TAGGED(CpzpGUID, "GUID", CpzpStringValue)
XML_TAGGED(CpzpCoordinateSystem, "CoordinateSystem", CpzpStringValue)
XML_TAGGED(CpzpVertex, "Vertex", CpzpXyz)
XML_TAGGED(CpzpMin, "Min", CpzpCapitalXyz)
XML_TAGGED(CpzpMax, "Max", CpzpCapitalXyz)

}  // namespace Kestrava::Brimvale::Project

#pragma once

#include <quillora/xml/CxmlMembers.h>

#define XML_CLASS(Name) Cpzp##Name

namespace Kestrava::Brimvale::Project {

// Sets of attributes that many tags have in common. A shape has no tag, and no element is of its class alone.

class CpzpIntValue : public CxmlElement {
  XML_ATTRIBUTE(int, Value, "Value")
};

class CpzpDoubleValue : public CxmlElement {
  XML_ATTRIBUTE(double, Value, "Value")
};

class CpzpStringValue : public CxmlElement {
  XML_ATTRIBUTE(std::wstring, Value, "Value")
};

class CpzpXy : public CxmlElement {
  XML_ATTRIBUTE(double, X, "x")
  XML_ATTRIBUTE(double, Y, "y")
};

class CpzpXyz : public CpzpXy {
  XML_ATTRIBUTE(double, Z, "z")
};

/// The format spells the coordinates of some tags in capitals.
class CpzpCapitalXyz : public CxmlElement {
  XML_ATTRIBUTE(double, X, "X")
  XML_ATTRIBUTE(double, Y, "Y")
  XML_ATTRIBUTE(double, Z, "Z")
};

class CpzpRgb : public CxmlElement {
  XML_ATTRIBUTE(double, R, "r")
  XML_ATTRIBUTE(double, G, "g")
  XML_ATTRIBUTE(double, B, "b")
};

/// "m21" is row 2, column 1. Stored files rely on an absent entry being 0, on the diagonal too.
class CpzpMatrix : public CxmlElement {
  XML_ATTRIBUTE(double, M11, "m11")
  XML_ATTRIBUTE(double, M21, "m21")
  XML_ATTRIBUTE(double, M31, "m31")
  XML_ATTRIBUTE(double, M41, "m41")
  XML_ATTRIBUTE(double, M12, "m12")
  XML_ATTRIBUTE(double, M22, "m22")
  XML_ATTRIBUTE(double, M32, "m32")
  XML_ATTRIBUTE(double, M42, "m42")
  XML_ATTRIBUTE(double, M13, "m13")
  XML_ATTRIBUTE(double, M23, "m23")
  XML_ATTRIBUTE(double, M33, "m33")
  XML_ATTRIBUTE(double, M43, "m43")
  XML_ATTRIBUTE(double, M14, "m14")
  XML_ATTRIBUTE(double, M24, "m24")
  XML_ATTRIBUTE(double, M34, "m34")
  XML_ATTRIBUTE(double, M44, "m44")
};

}  // namespace Kestrava::Brimvale::Project

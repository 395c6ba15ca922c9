#pragma once

#include <quillora/xml/CxmlMembers.h>

#define XML_CLASS(Name) Cqtml##Name

namespace Kestrava::Brimvale::Scene {

// Sets of attributes that many tags have in common. A shape has no tag, and no element is of its class alone.

/// An element that its document finds by its "i" attribute.
class CqtmlIdentified : public CxmlElement {
 public:
  virtual int GetI() const = 0;
};

/// An id and a name.
class CqtmlNamed : public CqtmlIdentified {
  XML_ATTRIBUTE(int, I, "i", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, N, "n", WriteWhenChanged)
};

class CqtmlXyz : public CxmlElement {
  XML_ATTRIBUTE(double, X, "x")
  XML_ATTRIBUTE(double, Y, "y")
  XML_ATTRIBUTE(double, Z, "z")
};

class CqtmlRgb : public CxmlElement {
  XML_ATTRIBUTE(CxmlByte, R, "r")
  XML_ATTRIBUTE(CxmlByte, G, "g")
  XML_ATTRIBUTE(CxmlByte, B, "b")
};

}  // namespace Kestrava::Brimvale::Scene

#pragma once

#include <quillora/projectfile/elements/AnnotationElements.h>

namespace Kestrava::Brimvale::Project {

/// A small mesh drawn over a scan.
class CpzpPZMarkup final : public CxmlElement {
  XML_ELEMENT(CpzpPZMarkup, "PZMarkup")
  XML_ATTRIBUTE(std::wstring, ScanID, "scanID")
  XML_ATTRIBUTE(int, Visible, "visible")
  XML_ATTRIBUTE(int, Style, "style")
  XML_SLOT(FillColor)
  XML_SLOT(AnnotationInfo)
  XML_SLOT(VertexList)
  XML_SLOT(NormalList)
  XML_SLOT(TriangleMesh)
};

class CpzpVertexList final : public CxmlElement {
  XML_ELEMENT(CpzpVertexList, "VertexList")
  XML_LIST(Vertex)
};

class CpzpNormalList final : public CxmlElement {
  XML_ELEMENT(CpzpNormalList, "NormalList")
  XML_LIST(Normal)
};

XML_TAGGED(CpzpNormal, "Normal", CpzpXyz)

class CpzpTriangleMesh final : public CxmlElement {
  XML_ELEMENT(CpzpTriangleMesh, "TriangleMesh")
  XML_LIST(Triangle)
};

/// The corners are numbers as the file gives them, not checked against the vertices.
class CpzpTriangle final : public CxmlElement {
  XML_ELEMENT(CpzpTriangle, "Triangle")
  XML_ATTRIBUTE(int, V1, "V1")
  XML_ATTRIBUTE(int, V2, "V2")
  XML_ATTRIBUTE(int, V3, "V3")
};

}  // namespace Kestrava::Brimvale::Project

/*
 * Describes the objects of a scene and their geometry. An object can hold a compact mesh, a full
 * mesh, a line and further objects, so code that walks the scene has to recurse. In a full mesh,
 * vertices, normals and texture coordinates are separate lists, and faces carry index lists, so
 * the order of the children matters.
 */
#pragma once

#include <quillora/scenefile/elements/LocatorElements.h>
#include <quillora/scenefile/elements/TransformElements.h>

namespace Kestrava::Brimvale::Scene {

class CqtmlSceneObject final : public CqtmlNamed {
  // Nested objects go into the same id table as the outer ones, since the table is kept per class
  // and not per parent.
  XML_ELEMENT(CqtmlSceneObject, "SOBJ")
  XML_LIST(Transform)
  XML_SLOT(CompactMesh)
  XML_SLOT(Mesh)
  XML_SLOT(Line)
  XML_LIST(SceneObject)
  XML_LIST(Locator)
};

class CqtmlLine final : public CxmlElement {
  XML_ELEMENT(CqtmlLine, "LINE")
  XML_LIST(Vertex)
};

class CqtmlCompactMesh final : public CxmlElement {
  XML_ELEMENT(CqtmlCompactMesh, "CMESH")
  XML_ATTRIBUTE(std::wstring, Xrefid, "xrefid", WriteWhenChanged)
  XML_ATTRIBUTE(int, Q, "q")
  XML_ATTRIBUTE(std::wstring, B, "b", WriteWhenChanged)
};

class CqtmlMesh final : public CxmlElement {
  XML_ELEMENT(CqtmlMesh, "MESH")
  XML_ATTRIBUTE(int, M, "m", WriteWhenChanged)
  XML_LIST(Vertex)
  XML_LIST(TextureCoordinate)
  XML_LIST(Face)
  XML_LIST(Normal)
  XML_LIST(SharpEdge)
  XML_LIST(MaterialGroup)
};

class CqtmlNormal final : public CxmlElement {
  // Three decimals are kept, so a unit normal may come back slightly short: three components of
  // 0.57735 become 0.577, with a length of about 0.9994.
  XML_ELEMENT(CqtmlNormal, "N")
  XML_ATTRIBUTE(double, X, "x", WriteRounded(1000))
  XML_ATTRIBUTE(double, Y, "y", WriteRounded(1000))
  XML_ATTRIBUTE(double, Z, "z", WriteRounded(1000))
};

class CqtmlTextureCoordinate final : public CxmlElement {
  // Four decimals are kept: 0.33333 is written as 0.3333.
  XML_ELEMENT(CqtmlTextureCoordinate, "TC")
  XML_ATTRIBUTE(double, U, "u", WriteRounded(10'000))
  XML_ATTRIBUTE(double, V, "v", WriteRounded(10'000))
};

class CqtmlFace final : public CxmlElement {
  // V and N are written even when empty, T when it has been changed.
  XML_ELEMENT(CqtmlFace, "F")
  XML_ATTRIBUTE(CxmlIndexList, V, "v")
  XML_ATTRIBUTE(CxmlIndexList, N, "n")
  XML_ATTRIBUTE(CxmlIndexList, T, "t", WriteWhenChanged)
};

class CqtmlSharpEdge final : public CxmlElement {
  // Without any indices this element counts as default.
  XML_ELEMENT(CqtmlSharpEdge, "SE", DefaultWhenUnchanged)
  XML_ATTRIBUTE(CxmlIndexList, V, "v", WriteWhenChanged)
};

class CqtmlMaterialGroup final : public CxmlElement {
  XML_ELEMENT(CqtmlMaterialGroup, "MG")
  XML_ATTRIBUTE(int, M, "m")
  XML_ATTRIBUTE(CxmlIndexList, F, "f", WriteRanges)
};

}  // namespace Kestrava::Brimvale::Scene

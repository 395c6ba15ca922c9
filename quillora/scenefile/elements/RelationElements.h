/*
 * Describes the PREL and RULER elements by declaration alone; neither class adds behaviour to what
 * CxmlElement and the macros give it.
 */
#pragma once

#include <quillora/scenefile/elements/CommonElements.h>
#include <quillora/scenefile/elements/TransformElements.h>

namespace Kestrava::Brimvale::Scene {

inline constexpr CxmlEnumeration RelationTypeNames{L"x|y|z|c|a|p|d", 0};

// Except for "t", each attribute is declared WriteWhenChanged. A new default for "is" (1) or "ef"
// (true) would therefore change what files without them mean.
class CqtmlPointRelation final : public CxmlElement {
  XML_ELEMENT(CqtmlPointRelation, "PREL")
  XML_ATTRIBUTE(std::wstring, N, "n", WriteWhenChanged)
  XML_ATTRIBUTE(int, Rs, "rs", WriteWhenChanged)
  XML_ENUM(RelationTypeNames, T, "t")
  XML_ENUM(ConstraintStatusNames, Is, "is", 1, WriteWhenChanged)
  XML_ATTRIBUTE(double, V, "v", WriteWhenChanged)
  XML_ATTRIBUTE(CxmlIndexList, Ll, "ll", WriteWhenChanged | WriteRanges)
  XML_ATTRIBUTE(bool, Ef, "ef", true, WriteWhenChanged)
  XML_SLOT(Position)
};

class CqtmlRuler final : public CxmlElement {
  XML_ELEMENT(CqtmlRuler, "RULER")
  XML_ATTRIBUTE(std::wstring, N, "n", WriteWhenChanged)
  XML_SLOT(Transform)
  XML_LIST(Vertex)
};

}  // namespace Kestrava::Brimvale::Scene

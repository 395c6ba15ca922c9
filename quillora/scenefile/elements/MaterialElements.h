/*
 * Describes materials and the groups of faces that a texture is mapped to.
 */
#pragma once

#include <quillora/scenefile/elements/CommonElements.h>

namespace Kestrava::Brimvale::Scene {

class CqtmlMaterial final : public CqtmlNamed {
  // The colour and the texture map are alternatives. A missing "a" reads as 1.
  XML_ELEMENT(CqtmlMaterial, "MTL")
  XML_ATTRIBUTE(double, A, "a", 1.0, WriteWhenChanged)
  XML_ONE_OF(Color)
  XML_ONE_OF(TextureMap)
};

class CqtmlTextureMap final : public CxmlElement {
  XML_ELEMENT(CqtmlTextureMap, "MAP")
  XML_ATTRIBUTE(std::wstring, Img, "img")
  XML_ATTRIBUTE(CxmlIndexList, Sl, "sl", WriteWhenChanged | WriteRanges)
};

class CqtmlMappingGroup final : public CxmlElement {
  // Du and Dv default to 1, not 0, when the file leaves them out.
  XML_ELEMENT(CqtmlMappingGroup, "MGRP")
  XML_ATTRIBUTE(std::wstring, N, "n", WriteWhenChanged)
  XML_ATTRIBUTE(int, M, "m", WriteWhenChanged)
  XML_ATTRIBUTE(double, Du, "du", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(double, Dv, "dv", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(bool, S, "s", WriteWhenChanged)
  XML_LIST(FaceGroup)
};

class CqtmlFaceGroup final : public CxmlElement {
  // Both attributes are written even at their defaults, so an empty face list still shows in the
  // file.
  XML_ELEMENT(CqtmlFaceGroup, "FG")
  XML_ATTRIBUTE(int, O, "o")
  XML_ATTRIBUTE(CxmlIndexList, F, "f", WriteRanges)
};

}  // namespace Kestrava::Brimvale::Scene

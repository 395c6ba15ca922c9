/*
 * Declares the file elements for a collection of assets. Each asset has an id and a name, with
 * slots for a bounding box, a landing plane and a list of attachment points given as translations.
 */
#pragma once

#include <quillora/projectfile/elements/TransformElements.h>

namespace Kestrava::Brimvale::Project {

class CpzpProjectAssets final : public CxmlElement {
  XML_ELEMENT(CpzpProjectAssets, "AssetCollection")
  XML_LIST(AssetInfo)
};

class CpzpAssetInfo final : public CxmlElement {
  XML_ELEMENT(CpzpAssetInfo, "AssetInfo")
  XML_ATTRIBUTE(std::wstring, AssetId, "AssetId")
  XML_ATTRIBUTE(std::wstring, AssetName, "AssetName")
  XML_SLOT(AssetBoundingBox)
  XML_SLOT(AssetLandingPlane)
  XML_SLOT(AssetAttachmentPoints)
};

class CpzpAssetBoundingBox final : public CxmlElement {
  // The attributes start with a small letter, unlike their accessors; XML names are
  // case-sensitive, so stored files depend on that spelling.
  XML_ELEMENT(CpzpAssetBoundingBox, "AssetBoundingBox")
  XML_ATTRIBUTE(double, SizeX, "sizeX")
  XML_ATTRIBUTE(double, SizeY, "sizeY")
  XML_ATTRIBUTE(double, SizeZ, "sizeZ")
  XML_SLOT(Transform)
};

class CpzpAssetLandingPlane final : public CxmlElement {
  XML_ELEMENT(CpzpAssetLandingPlane, "AssetLandingPlane", DefaultWhenSlotsAre)
  XML_SLOT(Transform)
};

class CpzpAssetAttachmentPoints final : public CxmlElement {
  XML_ELEMENT(CpzpAssetAttachmentPoints, "AssetAttachmentPoints")
  XML_LIST(Translation)
};

}  // namespace Kestrava::Brimvale::Project

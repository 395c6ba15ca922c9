/*
 * Describes the XML layout of a project's scans: a "Nodes" element lists them, and a scan holds
 * its placement, display state, paths and point data. Apart from Id, a scan's data sits in small
 * child elements instead of attributes. The one-line types at the end give such a child its tag
 * and take its content from a shared shape.
 */
#pragma once

#include <quillora/projectfile/elements/CommonElements.h>

namespace Kestrava::Brimvale::Project {

class CpzpVoxelTreeNodes final : public CxmlElement {
  XML_ELEMENT(CpzpVoxelTreeNodes, "Nodes")
  XML_LIST(VoxelTreeRunTime)
};

/// One scan of the project.
class CpzpVoxelTreeRunTime final : public CxmlElement {
  // The mending of the project's XML adds missing capital attributes only to a scan's first
  // "Color" child; a later one gains none.
  XML_ELEMENT(CpzpVoxelTreeRunTime, "VoxelTreeRunTime")
  XML_ATTRIBUTE(std::wstring, Id, "Id")
  XML_SLOT(VoxelTreeTranslation)
  XML_SLOT(VoxelTreeRotation)
  XML_SLOT(VoxelTreeScale)
  XML_SLOT(Color)
  XML_SLOT(Visible)
  XML_SLOT(Registered)
  XML_SLOT(Selected)
  XML_SLOT(NodeName)
  XML_SLOT(Group)
  XML_SLOT(Path)
  XML_SLOT(RelativePath)
  XML_SLOT(NumPoints)
  XML_SLOT(HasRGB)
  XML_SLOT(HasNormals)
  XML_SLOT(HasIntensity)
  XML_SLOT(NormalizeIntensity)
  XML_SLOT(MaxIntensity)
  XML_SLOT(MinIntensity)
  XML_SLOT(RangeImageWidth)
  XML_SLOT(RangeImageHeight)
  XML_SLOT(IsLidarData)
  XML_SLOT(LidarClassification)
};

// NumPoints is text while the range image sizes are ints, so code that needs the count has to
// parse it and cope with text that is no number.
XML_TAGGED(CpzpVoxelTreeTranslation, "Translation", CpzpXyz)
XML_TAGGED(CpzpVoxelTreeRotation, "Rotation", CpzpXyz)
XML_TAGGED(CpzpVoxelTreeScale, "Scale", CpzpXyz)
XML_TAGGED(CpzpRegistered, "Registered", CpzpIntValue)
XML_TAGGED(CpzpSelected, "Selected", CpzpIntValue)
XML_TAGGED(CpzpGroup, "Group", CpzpStringValue)
XML_TAGGED(CpzpRelativePath, "RelativePath", CpzpStringValue)
XML_TAGGED(CpzpNumPoints, "NumPoints", CpzpStringValue)
XML_TAGGED(CpzpHasRGB, "HasRGB", CpzpIntValue)
XML_TAGGED(CpzpHasNormals, "HasNormals", CpzpIntValue)
XML_TAGGED(CpzpHasIntensity, "HasIntensity", CpzpIntValue)
XML_TAGGED(CpzpNormalizeIntensity, "NormalizeIntensity", CpzpIntValue)
XML_TAGGED(CpzpMaxIntensity, "MaxIntensity", CpzpDoubleValue)
XML_TAGGED(CpzpMinIntensity, "MinIntensity", CpzpDoubleValue)
XML_TAGGED(CpzpRangeImageWidth, "RangeImageWidth", CpzpIntValue)
XML_TAGGED(CpzpRangeImageHeight, "RangeImageHeight", CpzpIntValue)
XML_TAGGED(CpzpIsLidarData, "IsLidarData", CpzpIntValue)
XML_TAGGED(CpzpLidarClassification, "LidarClassification", CpzpStringValue)

}  // namespace Kestrava::Brimvale::Project

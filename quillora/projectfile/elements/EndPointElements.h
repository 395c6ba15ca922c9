/*
 * Declares how a picked point records what it was snapped to. From a pick the data runs inward one
 * slot at a time: Position, CylinderEndPoint, Cylinder, FEQualityMetric, Rotation. A slot may be
 * empty, so a reader has to test each step before taking the next. OrthoSnap is a separate branch,
 * with a coordinate and a frame of its own.
 */
#pragma once

#include <quillora/projectfile/elements/TransformElements.h>

namespace Kestrava::Brimvale::Project {

// The names carry no numbers, so a name's number can only come from its place: one put in the
// middle would shift those after it. The number behind each list equals the default given to the
// XML_ENUM that uses the list; change both together.
inline constexpr CxmlEnumeration EndPointTypeNames{L"ENDPOINT_TYPE_COORD|ENDPOINT_TYPE_CYLINDER", 1};
inline constexpr CxmlEnumeration CylinderSnapModeNames{L"CSNAP_MODE_CENTER|CSNAP_MODE_OUTER", 1};
inline constexpr CxmlEnumeration SnapDirectionNames{L"X|Y|Z", 0};
inline constexpr CxmlEnumeration ResolutionModeNames{L"Axis|Plane|Auto", 0};

/// A picked point, with the position that tells what it was snapped to.
class CpzpSnappedPick : public CpzpXyz {
  XML_SLOT(Position)
};

// Pick1 and Pick2 can hold a Position, but Pick3 is a bare point: a Position found under it has no
// slot and is a generic child.
XML_TAGGED(CpzpPick1, "Pick1", CpzpSnappedPick)
XML_TAGGED(CpzpPick2, "Pick2", CpzpSnappedPick)
XML_TAGGED(CpzpPick3, "Pick3", CpzpXyz)

class CpzpPosition final : public CpzpXyz {
  // Has coordinates of its own beside those of the pick that holds it, so code that moves a pick
  // has two sets to keep in step.
  XML_ELEMENT(CpzpPosition, "Position")
  XML_ENUM(EndPointTypeNames, EndPointType, "EndPointType", 1, WriteWhenChanged)
  XML_SLOT(CylinderEndPoint)
};

class CpzpCylinderEndPoint final : public CxmlElement {
  XML_ELEMENT(CpzpCylinderEndPoint, "CylinderEndPoint")
  XML_ENUM(CylinderSnapModeNames, CylinderSnapMode, "CylinderSnapMode", 1, WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, QualityPreviewUUID, "QualityPreviewUUID", WriteWhenChanged)
  XML_SLOT(Cylinder)
};

class CpzpCylinder final : public CxmlElement {
  XML_ELEMENT(CpzpCylinder, "Cylinder")
  XML_ATTRIBUTE(double, Radius, "radius")
  XML_ATTRIBUTE(double, Length, "length")
  XML_ATTRIBUTE(double, CenterX, "CenterX")
  XML_ATTRIBUTE(double, CenterY, "CenterY")
  XML_ATTRIBUTE(double, CenterZ, "CenterZ")
  XML_ATTRIBUTE(double, AxisX, "AxisX")
  XML_ATTRIBUTE(double, AxisY, "AxisY")
  XML_ATTRIBUTE(double, AxisZ, "AxisZ")
  XML_SLOT(FEQualityMetric)
};

/// How well a cylinder fits its points.
class CpzpFEQualityMetric final : public CxmlElement {
  XML_ELEMENT(CpzpFEQualityMetric, "FEQualityMetric")
  XML_ATTRIBUTE(double, MeanDistanceDeviation, "meanDistanceDeviation")
  XML_ATTRIBUTE(double, StandardDistanceDeviation, "standardDistanceDeviation")
  XML_ATTRIBUTE(double, MeanAngleDeviation, "meanAngleDeviation")
  XML_ATTRIBUTE(double, StandardAngleDeviation, "standardAngleDeviation")
  XML_ATTRIBUTE(double, Coverage, "coverage")
  XML_SLOT(Rotation)
};

class CpzpOrthoSnap final : public CxmlElement {
  XML_ELEMENT(CpzpOrthoSnap, "OrthoSnap")
  XML_ENUM(SnapDirectionNames, Direction, "Direction", 0, WriteWhenChanged)
  XML_ENUM(ResolutionModeNames, ResolutionMode, "ResolutionMode", 0, WriteWhenChanged)
  XML_SLOT(SnapCoordinate)
  XML_SLOT(SnapFrame)
};

// The frame is one of two kinds: the global one carries just an int, while the fixed one brings
// its own Rotation.
class CpzpSnapFrame final : public CxmlElement {
  XML_ELEMENT(CpzpSnapFrame, "SnapFrame")
  XML_ONE_OF(SnapFrameGlobal)
  XML_ONE_OF(SnapFrameFixed)
};

class CpzpSnapFrameFixed final : public CxmlElement {
  XML_ELEMENT(CpzpSnapFrameFixed, "SnapFrameFixed")
  XML_SLOT(Rotation)
};

XML_TAGGED(CpzpSnapFrameGlobal, "SnapFrameGlobal", CpzpIntValue)
XML_TAGGED(CpzpSnapCoordinate, "SnapCoordinate", CpzpXyz)

}  // namespace Kestrava::Brimvale::Project

/*
 * Models surveyed targets and the ways a shot observes them. An observation names its monument by
 * monumentId, and the richer forms nest around it: a sphere or checkerboard observation holds an
 * extracted one, which holds the plain observation and a rotation. Positions and rotations reuse
 * the "T" and "R" elements of the transforms.
 */
#pragma once

#include <quillora/projectfile/elements/TransformElements.h>

namespace Kestrava::Brimvale::Project {

/// A surveyed target.
class CpzpMonumentTarget final : public CxmlElement {
  // IsGroundTruth starts as true and is written only when changed, so a missing attribute means
  // true. Enabled also starts as true but lacks that flag.
  XML_ELEMENT(CpzpMonumentTarget, "monument")
  XML_ATTRIBUTE(std::wstring, Guid, "guid", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, MonumentId, "monumentId")
  XML_ATTRIBUTE(int, MarkerType, "markerType", 4)
  XML_ATTRIBUTE(bool, Enabled, "enabled", true)
  XML_ATTRIBUTE(bool, IsGroundTruth, "isGroundTruth", true, WriteWhenChanged)
  XML_ATTRIBUTE(double, AdjustmentAvgResidual, "adjustmentAvgResidual")
  XML_SLOT(Translation)
};

/// A monument as one shot sees it.
class CpzpObservationTarget final : public CxmlElement {
  XML_ELEMENT(CpzpObservationTarget, "observation")
  XML_ATTRIBUTE(std::wstring, MonumentId, "monumentId")
  XML_ATTRIBUTE(std::wstring, ShotId, "shotId")
  XML_ATTRIBUTE(bool, Enabled, "enabled", true)
  XML_SLOT(Translation)
};

// The ids and the position are not repeated here; they are reached through the nested observation,
// and only the rotation is added.
class CpzpExtractedTarget final : public CxmlElement {
  XML_ELEMENT(CpzpExtractedTarget, "extractedobservation", DefaultWhenSlotsAre)
  XML_SLOT(ObservationTarget)
  XML_SLOT(Rotation)
};

class CpzpSphereObservation final : public CxmlElement {
  XML_ELEMENT(CpzpSphereObservation, "sphereobservation")
  XML_ATTRIBUTE(double, Radius, "radius")
  XML_ATTRIBUTE(double, Radialresidual, "radialresidual")
  XML_SLOT(ExtractedTarget)
};

class CpzpCheckerboardObservation final : public CxmlElement {
  XML_ELEMENT(CpzpCheckerboardObservation, "checkerboardobservation", DefaultWhenSlotsAre)
  XML_SLOT(ExtractedTarget)
  XML_SLOT(CheckerboardOrientation)
};

/// The board's normal and its up direction.
class CpzpCheckerboardOrientation final : public CxmlElement {
  // Both levels leave out what is unchanged: a component that still has its starting value is not
  // written, and an element with none changed counts as default as a whole.
  XML_ELEMENT(CpzpCheckerboardOrientation, "checkerboardorientation", DefaultWhenUnchanged)
  XML_ATTRIBUTE(double, Nx, "nx", WriteWhenChanged)
  XML_ATTRIBUTE(double, Ny, "ny", WriteWhenChanged)
  XML_ATTRIBUTE(double, Nz, "nz", WriteWhenChanged)
  XML_ATTRIBUTE(double, Upx, "upx", WriteWhenChanged)
  XML_ATTRIBUTE(double, Upy, "upy", WriteWhenChanged)
  XML_ATTRIBUTE(double, Upz, "upz", WriteWhenChanged)
};

}  // namespace Kestrava::Brimvale::Project

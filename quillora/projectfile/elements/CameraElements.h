/*
 * Declares the file elements for cameras, in two forms. One gives an eye, a centre and an up
 * vector, through a base that the view state camera and both Vistrel cameras share. The other,
 * below the active viewport, gives an orientation, a centre and a distance. Small value elements
 * at the end of each group supply the tags for the slots.
 */
#pragma once

#include <quillora/projectfile/elements/CommonElements.h>

namespace Kestrava::Brimvale::Project {

// Holds the slots only; each derived camera adds its own tag, and a slot added here appears in all
// three.
class CpzpLookAt : public CxmlElement {
  XML_SLOT(Eye)
  XML_SLOT(Center)
  XML_SLOT(Up)
};

/// The camera of a view state.
class CpzpCamera final : public CpzpLookAt {
  XML_ELEMENT(CpzpCamera, "Camera", DefaultWhenSlotsAre)
};

class CpzpVistrelCamera final : public CpzpLookAt {
  XML_ELEMENT(CpzpVistrelCamera, "VistrelCamera", DefaultWhenSlotsAre)
  XML_SLOT(ProjectionType)
};

class CpzpVistrelHomeCamera final : public CpzpLookAt {
  XML_ELEMENT(CpzpVistrelHomeCamera, "VistrelHomeCamera", DefaultWhenSlotsAre)
  XML_SLOT(ProjectionType)
  XML_SLOT(LeftFOV)
  XML_SLOT(RightFOV)
  XML_SLOT(BottomFOV)
  XML_SLOT(TopFOV)
  XML_SLOT(OrthoWidth)
  XML_SLOT(OrthoHeight)
};

class CpzpProjectionType final : public CxmlElement {
  // The default is 1, not 0, so a missing value and a stored 0 differ.
  XML_ELEMENT(CpzpProjectionType, "ProjectionType")
  XML_ATTRIBUTE(int, Value, "Value", 1)
};

// The shape of all four side angles, which therefore share the default of 45.0.
class CpzpSideAngle : public CxmlElement {
  XML_ATTRIBUTE(double, Value, "Value", 45.0)
};

// Width and height share this shape and its default of 1024.0.
class CpzpOrthoExtent : public CxmlElement {
  XML_ATTRIBUTE(double, Value, "Value", 1024.0)
};

// The six tags from leftFOV to orthoHeight begin with a small letter while the classes do not. The
// string is what stands in the file.
XML_TAGGED(CpzpEye, "Eye", CpzpCapitalXyz)
XML_TAGGED(CpzpCenter, "Center", CpzpCapitalXyz)
XML_TAGGED(CpzpUp, "Up", CpzpCapitalXyz)
XML_TAGGED(CpzpLeftFOV, "leftFOV", CpzpSideAngle)
XML_TAGGED(CpzpRightFOV, "rightFOV", CpzpSideAngle)
XML_TAGGED(CpzpBottomFOV, "bottomFOV", CpzpSideAngle)
XML_TAGGED(CpzpTopFOV, "topFOV", CpzpSideAngle)
XML_TAGGED(CpzpOrthoWidth, "orthoWidth", CpzpOrthoExtent)
XML_TAGGED(CpzpOrthoHeight, "orthoHeight", CpzpOrthoExtent)

/// The view that was active when the project was saved.
class CpzpActiveViewport final : public CxmlElement {
  XML_ELEMENT(CpzpActiveViewport, "ActiveViewport", DefaultWhenSlotsAre)
  XML_SLOT(QoArcBallCamera)
};

// Its Center slot has the same name as that of CpzpLookAt, so both use the one CpzpCenter element.
class CpzpQoArcBallCamera final : public CxmlElement {
  XML_ELEMENT(CpzpQoArcBallCamera, "qoArcBallCamera", DefaultWhenSlotsAre)
  XML_SLOT(Orientation)
  XML_SLOT(Center)
  XML_SLOT(Distance)
  XML_SLOT(Orthographic)
  XML_SLOT(Visible)
  XML_SLOT(NodeName)
  XML_SLOT(NearPlane)
  XML_SLOT(FarPlane)
  XML_SLOT(FieldOfView)
  XML_SLOT(UpAxis)
};

/// A quaternion as it was read: all zero when absent, and not normalised.
class CpzpOrientation final : public CpzpXyz {
  // Adds w to the three components that come from CpzpXyz.
  XML_ELEMENT(CpzpOrientation, "Orientation")
  XML_ATTRIBUTE(double, W, "w")
};

XML_TAGGED(CpzpDistance, "Distance", CpzpDoubleValue)
XML_TAGGED(CpzpOrthographic, "Orthographic", CpzpIntValue)
XML_TAGGED(CpzpNearPlane, "NearPlane", CpzpDoubleValue)
XML_TAGGED(CpzpFarPlane, "FarPlane", CpzpDoubleValue)
XML_TAGGED(CpzpFieldOfView, "FieldOfView", CpzpDoubleValue)
XML_TAGGED(CpzpUpAxis, "UpAxis", CpzpIntValue)

}  // namespace Kestrava::Brimvale::Project

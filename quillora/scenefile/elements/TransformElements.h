/*
 * Declares XF, a transform made of separate child elements with x, y and z. Scaling is neutral at
 * 1 and has a class of its own; the seven other parts are neutral at 0 and share CqtmlOffset. The
 * transform and its parts count as default while unchanged.
 */
#pragma once

#include <quillora/scenefile/elements/ElementShapes.h>

namespace Kestrava::Brimvale::Scene {

class CqtmlTransform final : public CxmlElement {
  XML_ELEMENT(CqtmlTransform, "XF", DefaultWhenUnchanged)
  XML_ATTRIBUTE(int, T, "t", WriteWhenChanged)
  XML_SLOT(Translation)
  XML_SLOT(Rotation)
  XML_SLOT(Scaling)
  XML_SLOT(RotationPivot)
  XML_SLOT(RotationCompensation)
  XML_SLOT(RotationAxis)
  XML_SLOT(ScalingPivot)
  XML_SLOT(ScalingCompensation)
};

class CqtmlScaling final : public CxmlElement {
  XML_ELEMENT(CqtmlScaling, "S", DefaultWhenUnchanged)
  XML_ATTRIBUTE(double, X, "x", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(double, Y, "y", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(double, Z, "z", 1.0, WriteWhenChanged)
};

/// A part of a transform that changes nothing while it is zero.
class CqtmlOffset : public CxmlElement {
  XML_ATTRIBUTE(double, X, "x", WriteWhenChanged)
  XML_ATTRIBUTE(double, Y, "y", WriteWhenChanged)
  XML_ATTRIBUTE(double, Z, "z", WriteWhenChanged)

  bool IsDefault() const override { return DefaultWhenUnchanged(); }
};

// Only the tag differs between these seven. Their IsDefault comes from CqtmlOffset, which has no
// XML_ELEMENT to pass DefaultWhenUnchanged to.
XML_TAGGED(CqtmlTranslation, "T", CqtmlOffset)
XML_TAGGED(CqtmlRotation, "R", CqtmlOffset)
XML_TAGGED(CqtmlRotationPivot, "RP", CqtmlOffset)
XML_TAGGED(CqtmlRotationCompensation, "RPC", CqtmlOffset)
XML_TAGGED(CqtmlRotationAxis, "RA", CqtmlOffset)
XML_TAGGED(CqtmlScalingPivot, "SP", CqtmlOffset)
XML_TAGGED(CqtmlScalingCompensation, "SPC", CqtmlOffset)

}  // namespace Kestrava::Brimvale::Scene

/*
 * Defines a transform as a translation, a rotation and a scaling, which start out as the identity.
 * Values that still match it are left out of the file, so a missing attribute has to be read as
 * its starting value. The targets use the translation and rotation on their own as well.
 */
#pragma once

#include <quillora/projectfile/elements/ElementShapes.h>

namespace Kestrava::Brimvale::Project {

class CpzpTransform final : public CxmlElement {
  XML_ELEMENT(CpzpTransform, "tform", DefaultWhenUnchanged)
  XML_ATTRIBUTE(int, T, "t", WriteWhenChanged | WriteSigned)
  XML_SLOT(Translation)
  XML_SLOT(Rotation)
  XML_SLOT(Scaling)
};

class CpzpTranslation final : public CxmlElement {
  XML_ELEMENT(CpzpTranslation, "T", DefaultWhenUnchanged)
  XML_ATTRIBUTE(double, X, "x", WriteWhenChanged)
  XML_ATTRIBUTE(double, Y, "y", WriteWhenChanged)
  XML_ATTRIBUTE(double, Z, "z", WriteWhenChanged)
};

/// A matrix, row by row.
class CpzpRotation final : public CxmlElement {
  // The diagonal starts at 1 and the rest at 0. A quarter turn about z changes xx, xy, yx and yy,
  // so those four are written and zz, still 1, is not.
  XML_ELEMENT(CpzpRotation, "R", DefaultWhenUnchanged)
  XML_ATTRIBUTE(double, Xx, "xx", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(double, Xy, "xy", WriteWhenChanged)
  XML_ATTRIBUTE(double, Xz, "xz", WriteWhenChanged)
  XML_ATTRIBUTE(double, Yx, "yx", WriteWhenChanged)
  XML_ATTRIBUTE(double, Yy, "yy", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(double, Yz, "yz", WriteWhenChanged)
  XML_ATTRIBUTE(double, Zx, "zx", WriteWhenChanged)
  XML_ATTRIBUTE(double, Zy, "zy", WriteWhenChanged)
  XML_ATTRIBUTE(double, Zz, "zz", 1.0, WriteWhenChanged)
};

// These start at 1, unlike the translation's attributes of the same names, because a factor of 0
// would flatten the axis.
class CpzpScaling final : public CxmlElement {
  XML_ELEMENT(CpzpScaling, "S", DefaultWhenUnchanged)
  XML_ATTRIBUTE(double, X, "x", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(double, Y, "y", 1.0, WriteWhenChanged)
  XML_ATTRIBUTE(double, Z, "z", 1.0, WriteWhenChanged)
};

}  // namespace Kestrava::Brimvale::Project

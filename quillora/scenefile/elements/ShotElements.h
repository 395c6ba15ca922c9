/*
 * Declares the SHOT element with its image, mask, texture and depth planes, and the EXIF values of
 * an image. A shot keeps simple settings as attributes, and its camera frames and planes as
 * children. The image plane lists its own attributes, while the other three planes inherit a
 * common set from one base. Most attributes are declared WriteWhenChanged, so a default here is
 * also the meaning of an attribute that a file leaves out.
 */
#pragma once

#include <quillora/scenefile/elements/CameraElements.h>
#include <quillora/scenefile/elements/EqualizationElements.h>
#include <quillora/scenefile/elements/MarkerElements.h>
#include <quillora/scenefile/elements/ValueElements.h>

namespace Kestrava::Brimvale::Scene {

// The number after each list equals the default that the elements below use with it: 1 for "vup",
// "k" and "im", 2 for "c".
inline constexpr CxmlEnumeration OrientationNames{L"n|r90cw|r180|r90ccw", 1};
inline constexpr CxmlEnumeration PlaneKindNames{L"pln|cube|cyl|ccyl|sph|nadir", 1};
inline constexpr CxmlEnumeration ImageModeNames{L"n|e|o", 1};
inline constexpr CxmlEnumeration MaskChannelNames{L"a|r|g|b", 2};

class CqtmlShot final : public CqtmlNamed {
  XML_ELEMENT(CqtmlShot, "SHOT")
  XML_ATTRIBUTE(int, Ci, "ci", WriteWhenChanged)
  XML_ATTRIBUTE(int, W, "w")
  XML_ATTRIBUTE(int, H, "h")
  XML_ENUM(OrientationNames, Vup, "vup", 1, WriteWhenChanged)
  XML_ATTRIBUTE(double, Z, "z", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Tf, "tf", true, WriteWhenChanged)
  XML_ATTRIBUTE(double, Row, "row", WriteWhenChanged | WriteRounded(1000))
  XML_ATTRIBUTE(double, Col, "col", WriteWhenChanged | WriteRounded(1000))
  XML_ATTRIBUTE(bool, Sync, "sync", WriteWhenChanged)
  XML_ATTRIBUTE(double, Tick, "tick", WriteWhenChanged | WriteRounded(1000))
  XML_ATTRIBUTE(bool, Ref, "ref", WriteWhenChanged)
  XML_SLOT(TimeRange)
  XML_LIST(CameraFrame)
  XML_SLOT(ImagePlane)
  XML_SLOT(MaskPlane)
  XML_SLOT(TexturePlane)
  XML_SLOT(DepthPlane)
};

// "cf" starts at -1 yet is declared WriteUnsigned: taken as a 32-bit unsigned number, -2 is
// 4294967294, which is beyond the range of int.
class CqtmlImagePlane final : public CxmlElement {
  XML_ELEMENT(CqtmlImagePlane, "IPLN")
  XML_ENUM(PlaneKindNames, K, "k", 1, WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Img, "img", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Url, "url", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Src, "src", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Hash, "hash", WriteWhenChanged)
  XML_ATTRIBUTE(int, B, "b", WriteWhenChanged)
  XML_ATTRIBUTE(int, E, "e", WriteWhenChanged)
  XML_ATTRIBUTE(int, S, "s", 1, WriteWhenChanged)
  XML_ATTRIBUTE(int, Cf, "cf", -1, WriteWhenChanged | WriteUnsigned)
  XML_ENUM(ImageModeNames, Im, "im", 1, WriteWhenChanged)
  XML_ATTRIBUTE(double, G, "g", 1.0, WriteWhenChanged | WriteRounded(100))
  XML_ATTRIBUTE(double, D, "d", WriteWhenChanged)
  XML_ATTRIBUTE(double, Eb, "eb", 1.0, WriteWhenChanged)
  XML_LIST(ImageFrame)
  XML_SLOT(EqualizationFunction)
  XML_LIST(Exif)
};

// Has no XML_ELEMENT and so no tag; each class derived from it below adds one. An attribute added
// here appears on mask, texture and depth planes alike, but not on the image plane, which derives
// from CxmlElement directly.
class CqtmlAuxiliaryPlane : public CxmlElement {
  XML_ATTRIBUTE(std::wstring, Img, "img", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Url, "url", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Hash, "hash", WriteWhenChanged)
  XML_ATTRIBUTE(int, B, "b", WriteWhenChanged)
  XML_ATTRIBUTE(int, E, "e", WriteWhenChanged)
  XML_ATTRIBUTE(int, S, "s", 1, WriteWhenChanged)
};

class CqtmlMaskPlane final : public CqtmlAuxiliaryPlane {
  XML_ELEMENT(CqtmlMaskPlane, "MPLN", DefaultWhenUnchanged)
  XML_ENUM(ImageModeNames, Im, "im", 1, WriteWhenChanged)
  XML_ATTRIBUTE(bool, V, "v", WriteWhenChanged)
  XML_ENUM(MaskChannelNames, C, "c", 2, WriteWhenChanged)
};

class CqtmlTexturePlane final : public CqtmlAuxiliaryPlane {
  XML_ELEMENT(CqtmlTexturePlane, "TPLN", DefaultWhenUnchanged)
};

class CqtmlDepthPlane final : public CqtmlAuxiliaryPlane {
  XML_ELEMENT(CqtmlDepthPlane, "DPLN", DefaultWhenUnchanged)
  XML_ATTRIBUTE(double, Sc, "sc", 1.0, WriteWhenChanged)
};

// Sorts its values into three lists by type; there is none for booleans or colours.
class CqtmlExif final : public CxmlElement {
  XML_ELEMENT(CqtmlExif, "EXIF")
  XML_ATTRIBUTE(int, T, "t", WriteWhenChanged)
  XML_LIST(IntegerValue)
  XML_LIST(RealValue)
  XML_LIST(StringValue)
};

}  // namespace Kestrava::Brimvale::Scene

/*
 * Describes panoramic outputs: the images and cameras that go in, the format and area of the
 * result, and the links placed on it. CqtmlMosaic is the top of this tree and the other classes
 * hang below it. It reuses the camera, frame, rectangle and contour elements of other headers, so
 * a change to one of those also changes what a mosaic reads and writes.
 */
#pragma once

#include <quillora/scenefile/elements/CameraElements.h>
#include <quillora/scenefile/elements/MarkerElements.h>

namespace Kestrava::Brimvale::Scene {

// The 9 here is repeated as the default of "pf" in CqtmlPanorama.
inline constexpr CxmlEnumeration PanoramaFormatNames{L"qt4|qt5|sw3d|vrml|cube|cyl|ccyl|sph|pln|ivpsph|ivpcyl|ivpcube",
                                                     9};
inline constexpr CxmlEnumeration ImageFormatNames{L"jpg|psd|iff|pic|png|ppm|sgi|tga|tif|ivp|spiv|exr|hdr", 1};
inline constexpr CxmlEnumeration FilterStrengthNames{L"none|normal|more|most", 1};
// CqtmlPanorama also states 3 as its default for "rm".
inline constexpr CxmlEnumeration RenderModeNames{L"smart|blnd|warp|ext", 3};
inline constexpr CxmlEnumeration InterpolationNames{L"nearest|bilinear|bicubic|mitchell|lanczos3|lanczos4|lanczos5", 2};
inline constexpr CxmlEnumeration PanoramaCxNames{L"num|qm", 2};
inline constexpr CxmlEnumeration RenderAreaKindNames{L"pln|cyl|sph", 1};
inline constexpr CxmlEnumeration LinkTargetNames{L"same|new|name|plug|play", 1};
inline constexpr CxmlEnumeration AddressTypeNames{L"http|mail|ftp|other", 0};

/// The settings of one panoramic output.
class CqtmlMosaic final : public CxmlElement {
  // A camera described here is a CqtmlCameraInfo like any other, so its id shares one table with
  // the rest and must differ from theirs for Find to reach both.
  XML_ELEMENT(CqtmlMosaic, "MOSAIC")
  XML_ATTRIBUTE(std::wstring, N, "n", WriteWhenChanged)
  XML_ATTRIBUTE(int, Ci, "ci", WriteWhenChanged)
  XML_ATTRIBUTE(CxmlIndexList, Sl, "sl", WriteWhenChanged | WriteRanges)
  XML_ATTRIBUTE(double, Gcu, "gcu", 1.0, WriteWhenChanged | WriteRounded(100))
  XML_ATTRIBUTE(double, Gcl, "gcl", 1.0, WriteWhenChanged | WriteRounded(100))
  XML_LIST(Stitching)
  XML_LIST(CameraFrame)
  XML_SLOT(Panorama)
  XML_SLOT(RenderArea)
  XML_SLOT(Horizon)
  XML_LIST(HotSpot)
  XML_SLOT(CameraInfo)
};

class CqtmlPanorama final : public CxmlElement {
  // The member names start with a capital, which lets "if" and "int" be attributes although C++
  // reserves these words. Vw and Vh are written even when zero, while W and H are left out when
  // unchanged. Fx is the one flag here that is true when missing.
  XML_ELEMENT(CqtmlPanorama, "PAN")
  XML_ENUM(PanoramaFormatNames, Pf, "pf", 9, WriteWhenChanged)
  XML_ENUM(ImageFormatNames, If, "if", 1, WriteWhenChanged)
  XML_ENUM(FilterStrengthNames, Sf, "sf", 1, WriteWhenChanged)
  XML_ENUM(RenderModeNames, Rm, "rm", 3, WriteWhenChanged)
  XML_ENUM(InterpolationNames, Int, "int", 2, WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Path, "path", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Fx, "fx", true, WriteWhenChanged)
  XML_ATTRIBUTE(int, Vw, "vw")
  XML_ATTRIBUTE(int, Vh, "vh")
  XML_ENUM(PanoramaCxNames, Cx, "cx", 2, WriteWhenChanged)
  XML_ATTRIBUTE(int, W, "w", WriteWhenChanged)
  XML_ATTRIBUTE(int, H, "h", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Br, "br", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Ac, "ac", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Cam, "cam", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Usedefinedviewport, "usedefinedviewport", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Renderorder, "renderorder", WriteWhenChanged)
};

class CqtmlRenderArea final : public CxmlElement {
  // W and H are written in any case; "k" is left out at its default of 1.
  XML_ELEMENT(CqtmlRenderArea, "RDA")
  XML_ATTRIBUTE(int, W, "w")
  XML_ATTRIBUTE(int, H, "h")
  XML_ENUM(RenderAreaKindNames, K, "k", 1, WriteWhenChanged)
  XML_SLOT(Rectangle)
  XML_SLOT(CameraFrame)
};

class CqtmlHorizon final : public CxmlElement {
  // A missing "ef" reads as true, so a horizon without attributes is in the default state of that
  // flag.
  XML_ELEMENT(CqtmlHorizon, "HZ", DefaultWhenUnchanged)
  XML_ATTRIBUTE(bool, Ef, "ef", true, WriteWhenChanged)
  XML_SLOT(Rotation)
};

class CqtmlStitching final : public CxmlElement {
  // S1 is written in any case, but S2 is left out when unchanged.
  XML_ELEMENT(CqtmlStitching, "STITCH")
  XML_ATTRIBUTE(int, S1, "s1")
  XML_ATTRIBUTE(int, S2, "s2", WriteWhenChanged)
};

class CqtmlHotSpot final : public CxmlElement {
  // The contour mask inside is registered by its id along with those of the image frames, so a
  // lookup by id does not tell which of the two places it came from.
  XML_ELEMENT(CqtmlHotSpot, "HS")
  XML_ATTRIBUTE(std::wstring, D, "d", WriteWhenChanged)
  XML_ENUM(LinkTargetNames, Tg, "tg", 1, WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Tn, "tn", WriteWhenChanged)
  XML_ATTRIBUTE(bool, Qt, "qt", WriteWhenChanged)
  XML_ATTRIBUTE(bool, C, "c", WriteWhenChanged)
  XML_ATTRIBUTE(double, P, "p", WriteWhenChanged)
  XML_ATTRIBUTE(double, T, "t", WriteWhenChanged)
  XML_ATTRIBUTE(double, F, "f", WriteWhenChanged)
  XML_SLOT(ContourMask)
  XML_SLOT(URLAddress)
};

class CqtmlURLAddress final : public CxmlElement {
  // T has no default of its own and is written in every case, so a saved address states its type.
  XML_ELEMENT(CqtmlURLAddress, "URL")
  XML_ENUM(AddressTypeNames, T, "t")
  XML_ATTRIBUTE(std::wstring, A, "a", WriteWhenChanged)
};

}  // namespace Kestrava::Brimvale::Scene

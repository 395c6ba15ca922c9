/*
 * Gathers the element headers and declares the root that joins their parts into one tree. Most of
 * a project's data is reached from here through a slot such as Measurements, PointCloudSegmentList
 * or Project, and the lists begin further down. Code that needs the whole file includes this
 * header; code for one part can include that part's own.
 */
#pragma once

#include <quillora/projectfile/elements/AssetElements.h>
#include <quillora/projectfile/elements/CameraElements.h>
#include <quillora/projectfile/elements/ColorRampElements.h>
#include <quillora/projectfile/elements/MeasurementElements.h>
#include <quillora/projectfile/elements/MetaDataElements.h>
#include <quillora/projectfile/elements/NavigatorElements.h>
#include <quillora/projectfile/elements/RegionElements.h>
#include <quillora/projectfile/elements/RegistrationElements.h>
#include <quillora/projectfile/elements/ScanNodeElements.h>
#include <quillora/projectfile/elements/SettingElements.h>
#include <quillora/projectfile/elements/ViewStateElements.h>

namespace Kestrava::Brimvale::Project {

/// The root of a project file.
class CpzpKestrava final : public CxmlElement {
  // The root has slots and no lists, so it has one place for each part, and any of them may be
  // empty. Version is text with the default "1.0", apart from the integer versions in
  // ProjectMetaData; changing one does not change the other.
  XML_ELEMENT(CpzpKestrava, "Kestrava")
  XML_ATTRIBUTE(std::wstring, Version, "Version", L"1.0")
  XML_SLOT(ProjectMetaData)
  XML_SLOT(VoxelTreeNodes)
  XML_SLOT(PointCloudSegmentList)
  XML_SLOT(Measurements)
  XML_SLOT(LimitBoxes)
  XML_SLOT(ViewStates)
  XML_SLOT(ViewStates25D)
  XML_SLOT(ProjectNavigator)
  XML_SLOT(ActiveViewport)
  XML_SLOT(ActiveColorRamp)
  XML_SLOT(VistrelCamera)
  XML_SLOT(VistrelHomeCamera)
  XML_SLOT(GeoReference)
  XML_SLOT(GridOrigin)
  XML_SLOT(CoordLabel)
  XML_SLOT(UnitType)
  XML_SLOT(UnitPrecision)
  XML_SLOT(AutoUnitAdapt)
  XML_SLOT(PreviewImage)
  XML_SLOT(GlobalTransformation)
  XML_SLOT(CoordinateSystem)
  XML_SLOT(ShowAnnotations)
  XML_SLOT(ShowMirrorBall)
  XML_SLOT(ColorDisplayMode)
  XML_SLOT(ProjectAssets)
  XML_SLOT(Project)
};

}  // namespace Kestrava::Brimvale::Project

#pragma once

// The records in which `IPZData` tells what a project holds. Texts that are pointers stay valid while it is open.

#include <quillora/platform/common/PZBox.h>

namespace Kestrava::Quillora::SDK::Interface {

class PZMultiPlaneSpatialFilter;
class PZMultiSpatialFilter;

/// The size of every text that a record holds in place, with its terminator.
constexpr int MaxTextSize = 256;

struct PZScanInfo {
  int index = 0;
  const wchar_t* name = nullptr;
  const wchar_t* fileName = nullptr;
  int reserved = 0;
  const wchar_t* groupName = nullptr;

  /// What requests call the scan's name.
  wchar_t id[MaxTextSize] = {};

  /// Whether the scan's points carry normals, by the scan's flags.
  bool hasNormals = false;
  bool hasRGB = false;
  bool hasSegmentInfo = false;
  bool visible = false;

  /// The scan's own answer to whether its points carry normals: always that of `hasNormals`. Whether a scan is lidar
  /// is `PZScan::GetType`.
  bool carriesNormals = false;
  PZVector3d scale;

  /// In the frame that points are delivered in.
  PZBox boundingBox;

  /// Of the scan's placement, in project coordinates.
  PZVector3d translation;
};

struct PZRegionInfo {
  int layerIndex = 0;
  const wchar_t* name = nullptr;
  wchar_t id[MaxTextSize] = {};
  bool visible = false;

  /// From 0 to 255.
  float red = 0, green = 0, blue = 0;

  /// False for a region that has been removed.
  bool present = false;
};

/// Whether a view state shows the scan or region with this id.
struct PZStatus {
  wchar_t id[MaxTextSize] = {};
  bool status = false;
};

/// A saved view. It owns what it points at and a copy shares that, so use `IPZData`'s records where they are.
struct QUILLORA_API PZViewStateInfo {
  PZViewStateInfo() = default;
  PZViewStateInfo(const PZViewStateInfo&) = default;
  PZViewStateInfo& operator=(const PZViewStateInfo&) = default;
  ~PZViewStateInfo();

  /// The view's id, and the title that the user gave it.
  wchar_t name[MaxTextSize] = {};
  wchar_t* description = nullptr;

  /// The camera and both filters are in the frame that points are delivered in.
  PZVector3d eye, center, up;
  PZMultiPlaneSpatialFilter* limitBoxFilter = nullptr;
  PZMultiSpatialFilter* clipFilter = nullptr;
  int colorMode = 0;
  int pointSize = 0;

  /// Whether the colour mode is 0.
  bool showsScanColors = false;
  int lightingSides = 0;
  int shadingMode = 0;
  int edgeLightingMode = 0;

  /// One record for each region, and for each scan, of the project, in the project's order.
  PZStatus* regionStatus = nullptr;
  PZStatus* scanStatus = nullptr;
};

}  // namespace Kestrava::Quillora::SDK::Interface

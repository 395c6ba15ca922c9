#pragma once

// The plain records that queries exchange with a host.

#include <quillora/platform/common/PZProjection.h>
#include <quillora/sdk/data/ProjectInfo.h>
#include <quillora/sdk/points/PZColor.h>

#include <cstdint>

namespace Kestrava::Quillora::SDK::Interface {

/// A camera, for hosts to keep and compare. Its matrices compare within `Math::Tolerance`.
struct QUILLORA_API PZCameraProjection {
  PZTransform transform;
  PZProjection projection;
  int viewportWidth = 0;
  int viewportHeight = 0;
  int64_t viewId = 0;

  bool operator==(const PZCameraProjection& other) const;
};

/// What a point visitor is told of each scan.
struct QUILLORA_API PZScanProperties {
  enum : int { Lidar = 0, Terrestrial = 1, UnknownKind = 2 };

  PZColorRGBAf color;

  /// The scan's extent along its own x axis.
  float size = 0;

  /// From the scan's own frame to the one that views are in.
  PZTransform transform;
  wchar_t id[MaxTextSize] = {};
  int kind = UnknownKind;

  /// The library only copies and compares the host's values.
  int hostTag = 0;
  int scanIndex = -1;
  int hostValues[2] = {};
  bool hasIntensity = true;

  bool operator==(const PZScanProperties& other) const;
};

/// A box with an index, for hosts to keep. The host's values take no part in comparing.
struct QUILLORA_API PZNodeProperties {
  PZVector3d min, max;
  int index = -1;
  int hostValues[2] = {};

  bool operator==(const PZNodeProperties& other) const;
};

struct PZSegmentInfo {
  wchar_t scanId[MaxTextSize] = {};
  bool hasPoints = false;

  /// In the scan's own frame, as is its footprint in x and y.
  PZBox box;
  PZVector2f footprintMax, footprintMin;
};

/// A picked point. Its position and normal compare within `Math::Tolerance`.
struct QUILLORA_API PZIntersectionPixel {
  PZIntersectionPixel() = default;
  PZIntersectionPixel(int x, int y, double depth, int scanIndex, const PZVector3d& point, int containerIndex,
                      int pointIndex)
      : PZIntersectionPixel(x, y, depth, scanIndex, point, {}, {}, containerIndex, pointIndex) {}
  PZIntersectionPixel(int x, int y, double depth, int scanIndex, const PZVector3d& point, const PZVector3d& normal,
                      const PZVector4b& color, int containerIndex, int pointIndex);

  /// From the top left of the viewport.
  int x = -1, y = -1;

  /// 0 at the near plane and 1 at the far one.
  double depth = 1.0;
  PZVector3d point, normal;
  PZVector4b color;
  int scanIndex = -1, containerIndex = -1, pointIndex = -1;

  bool operator==(const PZIntersectionPixel& other) const;
};

}  // namespace Kestrava::Quillora::SDK::Interface

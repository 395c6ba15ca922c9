#pragma once

#include <quillora/platform/common/PZBuffer.h>
#include <quillora/platform/common/PZString.h>
#include <quillora/platform/common/PZUUID.h>
#include <quillora/platform/common/PZVector.h>

namespace Kestrava::Brimvale::Asset {

/// A place and a direction in space. The y axis is z × x.
struct PZAssetFrame {
  PZVector3d origin;
  PZVector3d xAxis{1, 0, 0};
  PZVector3d zAxis{0, 0, 1};

  bool operator==(const PZAssetFrame&) const = default;
};

/// A named object of the site, in project coordinates: it follows neither the geo-reference nor the global transform.
struct PZAssetInfo {
  PZUUID id = PZUUID::nil();
  PZString name;
  PZAssetFrame boundingBox;

  /// Metres along the axes of `boundingBox`.
  PZVector3d boundingBoxSize;
  PZAssetFrame landingPlane;
  PZBuffer<PZVector3d> attachmentPoints;

  bool operator==(const PZAssetInfo&) const = default;
};

}  // namespace Kestrava::Brimvale::Asset

#pragma once

#include <quillora/platform/common/PZTransform.h>

namespace Kestrava::Quillora::SDK::Engine {

/// Where a project lies in the frame that the host sees.
struct PZWorldCoordInfo {
  PZVector3d geoReference;
  PZTransform toGlobalFromWorld;

  /// From project coordinates to the host's frame.
  PZTransform getPlacement() const { return toGlobalFromWorld * PZTransform::fromTranslation(-geoReference); }
};

}  // namespace Kestrava::Quillora::SDK::Engine

#pragma once

#include <quillora/platform/common/PZProjection.h>

namespace Kestrava::Quillora::SDK::Engine {

/// What a camera view tells an occlusion test of itself.
struct CameraViewParams {
  /// From the frame that points are delivered in to the camera's.
  PZTransform modelView;
  PZProjection projection;

  /// All three in pixels.
  int viewportWidth = 0;
  int viewportHeight = 0;
  float pointSize = 1;
};

}  // namespace Kestrava::Quillora::SDK::Engine

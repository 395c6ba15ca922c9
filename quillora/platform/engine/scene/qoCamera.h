#pragma once

#include <quillora/platform/engine/scene/qoFrustum.h>

namespace Kestrava::Quillora::SDK::Engine {

/// Takes points in the host's frame to a picture.
class qoCamera {
 public:
  virtual ~qoCamera() = default;

  /// The projection times the model-view transform.
  virtual PZProjection getViewProjection() const = 0;

  /// The picture's size in pixels.
  int getCameraWidth() const { return width_; }
  int getCameraHeight() const { return height_; }
  void setCameraSize(int width, int height);

  qoFrustum getFrustum() const { return qoFrustum(getViewProjection()); }

  /// In pixels from the top left corner. It means nothing for a point that is not in front of the camera.
  PZVector2f projectCamera(const PZVector3d& point) const;

 private:
  int width_ = 1024;
  int height_ = 768;
};

}  // namespace Kestrava::Quillora::SDK::Engine

#pragma once

#include <quillora/platform/engine/scene/qoQuendaCamera.h>

#include <memory>

namespace Kestrava::Quillora::SDK::Engine {

/// The camera through which a project is shown, and how its points are coloured there.
class qoViewport {
 public:
  /// A `qoQuendaCamera` at first; null when it has been taken away.
  qoCamera* getCamera() const { return camera_.get(); }
  void setCamera(std::unique_ptr<qoCamera> camera) { camera_ = std::move(camera); }

  /// The number that the project file gives.
  int32_t getPointCloudDisplayType() const { return displayType_; }
  void setPointCloudDisplayType(int32_t type) { displayType_ = type; }

 private:
  std::unique_ptr<qoCamera> camera_ = std::make_unique<qoQuendaCamera>();
  int32_t displayType_ = 0;
};

}  // namespace Kestrava::Quillora::SDK::Engine

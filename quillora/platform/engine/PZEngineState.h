#pragma once

#include <quillora/platform/engine/cloud/PointCloudProject.h>
#include <quillora/platform/engine/scene/qoLimitBox.h>
#include <quillora/platform/engine/scene/qoViewport.h>
#include <quillora/platform/engine/selection/qoPointSelectionManager.h>

namespace Kestrava::Quillora::SDK::Engine {

class qoHardwareRenderer;

/// All that the engine holds of one open project.
class PZEngineState {
 public:
  PZEngineState() = default;
  PZEngineState(const PZEngineState&) = delete;
  PZEngineState& operator=(const PZEngineState&) = delete;
  virtual ~PZEngineState() = default;

  PointCloudProject& getPointCloudProject() { return project_; }
  const PointCloudProject& getPointCloudProject() const { return project_; }

  qoPointSelectionManager& getPointSelectionManager() { return selections_; }
  const qoPointSelectionManager& getPointSelectionManager() const { return selections_; }

  const PZWorldCoordInfo& getWorldCoordInfo() const { return project_.getWorldCoordInfo(); }
  const PZTransform& getToGlobalFromWorldTransform() const { return getWorldCoordInfo().toGlobalFromWorld; }

  /// From project coordinates to the host's frame, and back.
  PZVector3d worldToGlobal(const PZVector3d& point) const { return getWorldCoordInfo().getPlacement() * point; }
  PZVector3d globalToWorld(const PZVector3d& point) const {
    return getWorldCoordInfo().getPlacement().getInverse() * point;
  }

  qoViewport& getActiveViewport() { return viewport_; }

  /// All three may be null. The state owns neither the limit box nor the renderer.
  qoCamera* getActiveCamera() const { return viewport_.getCamera(); }
  qoLimitBox* getActiveLimitBox() const { return activeLimitBox_; }
  qoHardwareRenderer* getHardwareRenderer() const { return renderer_; }
  void setActiveLimitBox(qoLimitBox* box) { activeLimitBox_ = box; }
  void setHardwareRenderer(qoHardwareRenderer* renderer) { renderer_ = renderer; }

 private:
  PointCloudProject project_;
  qoViewport viewport_;
  qoLimitBox* activeLimitBox_ = nullptr;
  qoHardwareRenderer* renderer_ = nullptr;
  qoPointSelectionManager selections_;
};

}  // namespace Kestrava::Quillora::SDK::Engine

#pragma once

#include <quillora/platform/engine/cloud/PointCloudProject.h>
#include <quillora/platform/engine/scene/qoLimitBox.h>
#include <quillora/platform/engine/scene/qoViewport.h>
#include <quillora/platform/engine/selection/qoPointSelectionManager.h>

namespace Kestrava::Quillora::SDK::Engine {

class qoColorRamp;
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

  /// Each may be null. Of these the state owns only the camera.
  qoCamera* getActiveCamera() const { return viewport_.getCamera(); }
  qoLimitBox* getActiveLimitBox() const { return activeLimitBox_; }
  const qoColorRamp* getActiveColorRamp() const { return activeColorRamp_; }
  qoHardwareRenderer* getHardwareRenderer() const { return renderer_; }
  void setActiveLimitBox(qoLimitBox* box) { activeLimitBox_ = box; }
  void setActiveColorRamp(const qoColorRamp* ramp) { activeColorRamp_ = ramp; }
  void setHardwareRenderer(qoHardwareRenderer* renderer) { renderer_ = renderer; }

 private:
  PointCloudProject project_;
  qoViewport viewport_;
  qoLimitBox* activeLimitBox_ = nullptr;
  const qoColorRamp* activeColorRamp_ = nullptr;
  qoHardwareRenderer* renderer_ = nullptr;
  qoPointSelectionManager selections_;
};

}  // namespace Kestrava::Quillora::SDK::Engine

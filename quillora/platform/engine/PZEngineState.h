#pragma once

#include <quillora/platform/engine/cloud/PointCloudProject.h>

namespace Kestrava::Quillora::SDK::Engine {

/// All that the engine holds of one open project.
class PZEngineState {
 public:
  PZEngineState() = default;
  PZEngineState(const PZEngineState&) = delete;
  PZEngineState& operator=(const PZEngineState&) = delete;
  virtual ~PZEngineState() = default;

  PointCloudProject& getPointCloudProject() { return project_; }
  const PointCloudProject& getPointCloudProject() const { return project_; }

  const PZWorldCoordInfo& getWorldCoordInfo() const { return project_.getWorldCoordInfo(); }
  const PZTransform& getToGlobalFromWorldTransform() const { return getWorldCoordInfo().toGlobalFromWorld; }

 private:
  PointCloudProject project_;
};

}  // namespace Kestrava::Quillora::SDK::Engine

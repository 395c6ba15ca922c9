#pragma once

#include <quillora/platform/engine/PZEngineState.h>

namespace Kestrava::Brimvale::Project {

/// The state of one open project. It takes no locks: a query reads it under its own.
class PZProjectData : public PZEngineState {
 public:
  /// Loads a scan file as a scan of the project. Null when that fails, with the reason in `code`; a path that does not
  /// end in ".pzs" leaves `code` as it was.
  VoxelTreeRunTime* openScanFile(const std::wstring& path, PZCode& code);

  /// Back to an empty project.
  bool clear();

  /// Both move all that is placed in the world. A change too small to matter is ignored.
  void setGeoReference(const PZVector3d& geoReference);
  void setToGlobalFromWorld(const PZTransform& transform);

  /// Around all scans, in the host's frame, as of the last `updateBounds`.
  const PZBox& getTransformedScanBounds() const { return transformedScanBounds_; }
  void updateBounds();
  void addTransformedBounds(const qoSceneNode* node);

 private:
  PZBox transformedScanBounds_;
};

}  // namespace Kestrava::Brimvale::Project

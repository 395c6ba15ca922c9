/*
 * Reads the project's transform at each call, so the axes follow its changes.
 */
#include <quillora/platform/engine/PZEngineState.h>
#include <quillora/project/measurement/endpoints/SnapFrame.h>

namespace Kestrava::Brimvale::Project {

PZRotationMatrix SnapFrameGlobal::getRotation() const {
  // Inverted to express global axes in project coordinates.
  return project_ ? project_->getToGlobalFromWorldTransform().getInverse().getRotation() : PZRotationMatrix();
}

}  // namespace Kestrava::Brimvale::Project

#pragma once

#include <quillora/platform/engine/storage/ScanFile.h>

namespace Kestrava::Quillora::SDK::Engine {

/// Changes to one container. Points are named by their places, which hold until points are removed.
struct ContainerEdit {
  /// Of the whole container when the edit began.
  uint32_t pointCount = 0;

  /// The leading points, of which those that are `changed` replace the stored ones.
  PointArray points{false};

  /// Each is empty, or has an entry for every point of the container.
  std::vector<bool> changed;
  std::vector<bool> removed;
};

/// Applies the edit to what the file holds now, and waits for the disk. Other writers, in any process, take turns.
/// After a failure or a kill at any instant the container is all old or all new. Throws `ScanFileError`, also when
/// someone else has removed points from the container since the edit began.
void writeBack(const ScanFile& scanFile, uint32_t container, const ContainerEdit& edit);

}  // namespace Kestrava::Quillora::SDK::Engine

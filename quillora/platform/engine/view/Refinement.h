#pragma once

#include <quillora/platform/engine/view/LodList.h>

#include <chrono>
#include <functional>
#include <mutex>

namespace Kestrava::Quillora::SDK::Engine {

/// Loads what a list needs, coarse before fine across all containers, so that a picture sharpens and has no holes.
/// Several threads may run it at once.
class Refinement {
 public:
  /// Tells the cache that the list's levels, and no others, are needed from now on. The list must outlive this. Given
  /// the list that the last refinement of the same views had, only the containers of the two are told, since no
  /// other can have a level that these views need; without it, every container that has been made is.
  Refinement(const LodList& list, PointCloudProject& project, const LodList* previous = nullptr);

  /// Loads for about `interval`, or until `shouldStop`, which is asked between containers. A container that cannot be
  /// read counts as done, and so are the others of a scan file that cannot be opened. Each is logged once while the
  /// project is open, with one line for the file, and its count when the project closes. Returns the progress, which is
  /// 1 only at the end. `changed` gets a flag for each view: whether it has gained points, and always on the first pass
  /// and the last.
  float refineVoxels(std::chrono::milliseconds interval, const std::function<bool()>& shouldStop,
                     std::vector<bool>& changed);

  bool isComplete() const { return workDone_ == totalWork_; }

 private:
  struct Step {
    const ScanContainerID* id;
    int level;

    /// Up to which the same read fetches the points, for a later round to take; `NoLevel` for none.
    int aheadLevel;
    uint64_t work;
  };
  class Loader;

  const LodList& list_;
  PointCloudProject& project_;
  std::vector<Step> steps_;
  uint64_t totalWork_ = 0;

  std::atomic<size_t> nextStep_ = 0;
  std::atomic<uint64_t> workDone_ = 0;
  std::atomic<bool> hasRun_ = false;

  std::mutex unopenedLock_;
  std::vector<const VoxelTreeRunTime*> unopened_;
};

}  // namespace Kestrava::Quillora::SDK::Engine

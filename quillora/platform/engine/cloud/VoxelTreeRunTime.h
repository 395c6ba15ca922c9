#pragma once

#include <quillora/platform/engine/cloud/VoxelContainer.h>
#include <quillora/platform/engine/cloud/VoxelTreeNode.h>
#include <quillora/platform/engine/scene/qoSceneNode.h>
#include <quillora/platform/engine/selection/PointRules.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace Kestrava::Quillora::SDK::Engine {

class PZEngineState;

/// A scan in the scene: its file, its placement and its containers. Nothing but the three operations that load it
/// may be called until one has succeeded.
class VoxelTreeRunTime final : public qoSceneNode {
 public:
  explicit VoxelTreeRunTime(PZEngineState* state) : state_(*state) {}
  VoxelTreeRunTime(const VoxelTreeRunTime&) = delete;
  VoxelTreeRunTime& operator=(const VoxelTreeRunTime&) = delete;
  ~VoxelTreeRunTime() override { dropContainers(); }

  /// Reads the header and the directory, and takes the id and the placement from them. A failure is logged.
  PZCode loadFromMedium(const std::wstring& path);

  /// The same for a scan of a project, whose id, name, looks and placement win over the file's. A placement that cannot
  /// be inverted does not. The id, the name and the group are moved out of the record, which keeps the rest.
  PZCode onLoad(VoxelTreeNode& record);

  /// Loads a file and describes it as a project would. After a failure `record` is as it was.
  PZCode getVoxelTreeInformation(const std::wstring& path, VoxelTreeNode& record);

  /// Such as "1,234,567".
  static std::wstring formatAmountPoints(uint64_t count);

  std::wstring getNodeClassName() const override { return L"VoxelTreeRunTime"; }

  PZEngineState& getEngineState() const { return state_; }
  PointCache& getCache() const;
  const ScanFile& getFile() const { return *file_; }
  const std::wstring& getFileName() const { return file_->getPath(); }
  const std::wstring& getId() const { return id_; }
  uint64_t getTotalAmountOfPoints() const { return file_->getState().pointCount; }

  /// `flag` is a `ScanFlag`.
  bool has(uint32_t flag) const { return file_->getFlags() & flag; }
  bool isLidarData() const { return file_->getDescription().has(ScanFlag::Lidar); }

  /// What the project's regions and clips do to this scan.
  PointRules getRules() const;

  int getAmountOfVoxelContainers() const {
    return file_ ? static_cast<int>(file_->getDescription().containerCount) : 0;
  }

  /// A site may hold many scans that nothing ever looks at, and a scan many containers that no view sees, so a
  /// container is made when first asked for, from the directory's summaries, which are read again unless the file has
  /// kept them. That throws `ScanFileError` when the file can no longer be read. `index` must be in range. The host may
  /// name the container from now on, so it is kept while the project is open.
  VoxelContainer& getVoxelContainer(int index);

  /// Null for an index out of range; otherwise as `getVoxelContainer`.
  VoxelContainer* getVoxelContainerAt(int index);

  /// For a view, from a summary of this scan's directory that the caller holds, which spares reading it. The container
  /// stays until each hold is released; then the cache may drop it with its points.
  VoxelContainer& holdVoxelContainer(int index, const ContainerSummary& summary);
  static void releaseVoxelContainer(VoxelContainer& container) { container.release(); }

  /// Calls `visit` with each container that has been made, while none is made or dropped.
  template <class Visit>
  void visitContainers(Visit&& visit) {
    // Most scans of a site have none, and each update visits them all.
    if (!isAnyContainerMade()) return;
    const std::scoped_lock lock(makingMutex_);
    for (int index = 0; isAnyContainerMade() && index < getAmountOfVoxelContainers(); ++index) {
      if (VoxelContainer* container = made_[index].load(std::memory_order_relaxed)) visit(*container);
    }
  }

  /// Drops the container, with its points, unless it is kept, wanted by a view, or locked. Returns the bytes freed.
  uint64_t dropVoxelContainer(VoxelContainer& container);

  /// Until then, no container holds points.
  bool isAnyContainerMade() const { return isAnyContainerMade_.load(std::memory_order_acquire); }

 private:
  VoxelContainer& makeVoxelContainer(int index, const ContainerSummary& summary);
  void dropContainers();

  PZEngineState& state_;
  std::optional<ScanFile> file_;
  std::wstring id_;
  std::mutex makingMutex_;
  std::atomic<bool> isAnyContainerMade_ = false;

  /// One for each container, which it owns, null until it is made and once it is dropped; there once any container is
  /// made.
  std::unique_ptr<std::atomic<VoxelContainer*>[]> made_;
  int madeCount_ = 0;
};

}  // namespace Kestrava::Quillora::SDK::Engine

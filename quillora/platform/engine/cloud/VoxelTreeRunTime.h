#pragma once

#include <quillora/platform/engine/cloud/VoxelContainer.h>
#include <quillora/platform/engine/cloud/VoxelTreeNode.h>
#include <quillora/platform/engine/scene/qoSceneNode.h>
#include <quillora/platform/engine/selection/PointRules.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

namespace Kestrava::Quillora::SDK::Engine {

class PZEngineState;

/// A scan in the scene: its file, its placement and its containers. Nothing but the three operations that load it
/// may be called until one has succeeded.
class VoxelTreeRunTime final : public qoSceneNode {
 public:
  explicit VoxelTreeRunTime(PZEngineState* state) : state_(*state) {}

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
  /// kept them. That throws `ScanFileError` when the file can no longer be read. `index` must be in range.
  VoxelContainer& getVoxelContainer(int index);

  /// The same, from a summary of this scan's directory that the caller holds, which spares reading it.
  VoxelContainer& getVoxelContainer(int index, const ContainerSummary& summary);

  /// Null for an index out of range; otherwise as `getVoxelContainer`.
  VoxelContainer* getVoxelContainerAt(int index);

  /// The container if it has been made, else null. It never reads. `index` must be in range.
  VoxelContainer* findVoxelContainer(int index) const {
    return isAnyContainerMade() ? made_[index].load(std::memory_order_acquire) : nullptr;
  }

  /// Until then, no container holds points.
  bool isAnyContainerMade() const { return isAnyContainerMade_.load(std::memory_order_acquire); }

 private:
  PZEngineState& state_;
  std::optional<ScanFile> file_;
  std::wstring id_;
  std::mutex makingMutex_;
  std::atomic<bool> isAnyContainerMade_ = false;

  /// One for each container, null until it is made; there once any container is made.
  std::unique_ptr<std::atomic<VoxelContainer*>[]> made_;
  std::deque<VoxelContainer> containers_;
};

}  // namespace Kestrava::Quillora::SDK::Engine

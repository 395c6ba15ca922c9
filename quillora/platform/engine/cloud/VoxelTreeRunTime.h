#pragma once

#include <quillora/platform/engine/cloud/VoxelContainer.h>
#include <quillora/platform/engine/scene/qoSceneNode.h>
#include <quillora/platform/engine/selection/PointRules.h>

#include <deque>
#include <optional>

namespace Kestrava::Quillora::SDK::Engine {

class PZEngineState;

/// A scan in the scene: its file, its placement and its containers. Nothing but `loadFromMedium` may be called until
/// that has succeeded.
class VoxelTreeRunTime final : public qoSceneNode {
 public:
  explicit VoxelTreeRunTime(PZEngineState* state) : state_(*state) {}

  /// Reads the header and the directory, and takes the id and the placement from them. A failure is logged.
  PZCode loadFromMedium(const std::wstring& path);

  std::wstring getNodeClassName() const override { return L"VoxelTreeRunTime"; }

  PZEngineState& getEngineState() const { return state_; }
  const ScanFile& getFile() const { return *file_; }
  const std::wstring& getFileName() const { return file_->getPath(); }
  const std::wstring& getId() const { return id_; }
  uint64_t getTotalAmountOfPoints() const { return file_->getDirectory()->state.pointCount; }

  /// `flag` is a `ScanFlag`.
  bool has(uint32_t flag) const { return file_->getFlags() & flag; }
  bool isLidarData() const { return file_->getDescription().has(ScanFlag::Lidar); }

  /// What the project's regions and clips do to this scan.
  PointRules getRules() const;

  int getAmountOfVoxelContainers() const { return static_cast<int>(containers_.size()); }
  std::deque<VoxelContainer>& getVoxelContainerList() { return containers_; }

  /// Null for an index out of range.
  VoxelContainer* getVoxelContainerAt(int index);

 private:
  PZEngineState& state_;
  std::optional<ScanFile> file_;
  std::wstring id_;
  std::deque<VoxelContainer> containers_;
};

}  // namespace Kestrava::Quillora::SDK::Engine

#pragma once

#include <quillora/platform/common/PZCode.h>
#include <quillora/platform/engine/cloud/VoxelTreeNode.h>
#include <quillora/projectfile/loading/ISerializable.h>

namespace Kestrava::Brimvale::Project {

class CpzpVoxelTreeNodes;
class CpzpVoxelTreeRunTime;

/// Reads the list of scans, looks for their files and tests the header of each that it finds.
class ProjectVoxelTreeNodes final : public ISerializable {
 public:
  ProjectVoxelTreeNodes(std::vector<std::wstring> searchPaths, std::wstring projectFolder)
      : ISerializable("Nodes"), searchPaths_(std::move(searchPaths)), projectFolder_(std::move(projectFolder)) {}

  /// The gravest code that a scan earns; `PZCode::Failed` without a section. Takes the texts of the scans out of the
  /// section.
  PZCode read(CpzpVoxelTreeNodes* section);

  /// In the order of the file, with the missing scans and without those whose header is refused.
  const std::vector<VoxelTreeNode>& getVoxelTrees() const& { return records_; }
  std::vector<VoxelTreeNode> getVoxelTrees() && { return std::move(records_); }

 private:
  bool findFile(CpzpVoxelTreeRunTime& element, VoxelTreeNode& record) const;

  std::vector<VoxelTreeNode> records_;
  std::vector<std::wstring> searchPaths_;
  std::wstring projectFolder_;
};

}  // namespace Kestrava::Brimvale::Project

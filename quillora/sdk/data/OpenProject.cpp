#include <quillora/platform/utility/Filesystem.h>
#include <quillora/platform/utility/Guard.h>
#include <quillora/projectfile/loading/PZProjectIO.h>
#include <quillora/projectfile/loading/ProjectDocument.h>
#include <quillora/projectfile/loading/ScanCodes.h>
#include <quillora/sdk/data/OpenProject.h>

namespace Kestrava::Quillora::SDK::Interface {
namespace {

/// False when the host cancels.
bool resolveMissingScans(ProjectDocument& document, IPZFilePathResolver& resolver) {
  for (const VoxelTreeNode& record : std::vector(document.voxelTrees)) {
    wchar_t* newPath = nullptr;
    const PZCode answer = resolver.resolvePath(document.getProjectPath().c_str(), record.path.c_str(), newPath);
    if (answer == PZCode::Cancelled) return false;
    if (answer == PZCode::Ok && newPath && !record.fileFound) document.relocateScan(record.scanId, newPath);
  }
  return true;
}

/// Scans that were known to be missing are accepted, and the others decide. The code stays for a file that vanished
/// while the project was being opened.
PZCode acceptMissingScans(const ProjectDocument& document, const PZProjectData& project) {
  const ScanList scans = project.getPointCloudProject().getAllScans();
  if (std::ranges::count(document.voxelTrees, true, &VoxelTreeNode::fileFound) != std::ssize(scans)) {
    return PZCode::ScanFilesMissing;
  }
  PZCode code = PZCode::Ok;
  for (const VoxelTreeRunTime* scan : scans) code = graverOf(code, checkVersion(scan->getFile().getDirectory()->state));
  return code;
}

PZCode openProjectFile(PZProjectData& project, const std::wstring& path, IPZFilePathResolver* resolver) {
  PZProjectIO io(path);
  if (const PZCode code = io.open(); code != PZCode::Ok) return code;

  ProjectDocument document(&project, path);
  const PZCode scansCode = document.readVoxelTrees(io);
  if (!allowsOpening(scansCode)) return scansCode;
  if (scansCode == PZCode::ScanFilesMissing && resolver && !resolveMissingScans(document, *resolver)) {
    return PZCode::Cancelled;
  }

  const PZCode code = document.readSections(io);
  if (code != PZCode::ScanFilesMissing) return code;
  // Loading gives the same code, and loads nothing, when the project file itself has vanished.
  return project.getDocument() ? acceptMissingScans(document, project) : PZCode::Failed;
}

}  // namespace

std::unique_ptr<PZProjectData> openProjectData(const std::wstring& path, PZCode& code, IPZFilePathResolver* resolver,
                                               bool lightWeight, bool ignoreClip) noexcept {
  std::unique_ptr<PZProjectData> project;
  code = guarded("opening", PZCode::Failed, [&] {
    project = std::make_unique<PZProjectData>();
    project->getPointCloudProject().setLightWeight(lightWeight);
    project->getPointCloudProject().setIgnoreClip(ignoreClip);

    if (Filesystem::lowercaseExtension(path) == L".pzp") return openProjectFile(*project, path, resolver);
    PZCode result = PZCode::Failed;
    if (Filesystem::exists(path)) project->openScanFile(path, result);
    return result;
  });
  return allowsOpening(code) ? std::move(project) : nullptr;
}

}  // namespace Kestrava::Quillora::SDK::Interface
